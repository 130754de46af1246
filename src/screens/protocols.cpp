#include "screens/protocols.h"

#include <string>

#include "app/run.h"
#include "config/config_file.h"
#include "console/cp437.h"
#include "console/input.h"
#include "console/screen_fx.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "media/sound_effects.h"
#include "render/render.h"

namespace tarn {
namespace {

// Positions of FocusField.
constexpr int kFirstName = 10;
constexpr int kFirstBatch = 19;
constexpr int kBatchPath = 28;
constexpr int kDone = 29;

int EntryRow(int entry) { return 2 + 2 * entry; }

bool IsNavKey(int scan) {
  return scan == kScanDown || scan == kScanEnter || scan == kScanUp || scan == kScanRight ||
         scan == kScanLeft;
}

void SetFieldColour(Run& run) {
  if (run.ColorMode == 1)
    run.con.SetColour(1, 7);
  else
    run.con.SetColour(0, 7);
}

// Writes text in the current colour cell by cell, cut at lastCol, so that a
// long value or a control character from a hand-edited file can neither run
// into the next field nor move the cursor or clear the screen.
void PutClipped(Run& run, int row, int col, const std::string& text, int lastCol) {
  run.con.PutGlyphs(row, col, text, lastCol);
}

// One typed field of the table: its blanks start one column left of the value.
struct TextField {
  int blankCol;
  int width;  // blanks written and the editor's maximum
  int allowLowerCase;
};
constexpr TextField kName{29, 20, 1};
constexpr TextField kBatch{63, 12, 0};
constexpr TextField kPath{29, 47, 0};

void ShowValue(Run& run, int row, const TextField& f, const std::string& value) {
  SetFieldColour(run);
  run.con.Locate(row, f.blankCol);
  run.con.Write(std::string(f.width, ' '));
  PutClipped(run, row, f.blankCol + 1, value, f.blankCol + f.width);
}

void EditField(Run& run, int row, const TextField& f, std::string& value) {
  run.con.Locate(row, f.blankCol, 1);
  SetEditColour(run);
  run.con.Write(std::string(f.width, ' '));
  run.con.Locate(row, f.blankCol + 1, 1);
  run.AllowLowerCase = f.allowLowerCase;
  EditTextField(run, f.width, value, &run.LastKey);
  ShowValue(run, row, f, value);
}

void ShowLetter(Run& run, int entry) {
  const std::string& letter = run.cfg.protocols[entry].menuLetter;
  SetFieldColour(run);
  PutClipped(run, EntryRow(entry), 14, letter.empty() ? "   " : " " + letter + " ", 16);
}

void MenuLetterField(Run& run) {
  const int focus = run.FocusField;
  const int row = EntryRow(focus);
  std::string& letter = run.cfg.protocols[focus].menuLetter;
  run.con.Locate(row, 14);
  SetEditColour(run);
  run.con.Write("   ");
  run.con.Locate(row, 15, 1);

  int key = 0;
  for (;;) {
    InputEvent ev = PollFieldInput(run);
    key = ev.scan;
    int c = ev.ascii;
    if ((c >= 49 && c <= 57) || (c >= 65 && c <= 122)) {
      if (c >= 'a' && c <= 'z') c -= 32;
      letter = std::string(1, static_cast<char>(c));
      SetEditColour(run);
      run.con.Locate(row, 15, 0);
      run.con.Write(letter);
    }
    bool moved = ProtocolHoverTest(run);
    if (IsNavKey(key) || moved) break;
  }

  ShowLetter(run, focus);
  if (key == kScanLeft || (key == kScanUp && focus == 1)) {
    run.FocusField = kBatchPath;
    run.LastKey = 0;
  } else if (key == kScanRight && focus == 1) {
    run.FocusField = kFirstName;
    run.LastKey = 0;
  }
}

void BatchPathField(Run& run) {
  EditField(run, 2, kPath, run.cfg.batchDirectory);
  if (run.LastKey == kScanEnter || run.LastKey == kScanDown) {
    run.FocusField = 1;
    run.LastKey = 0;
  } else if (run.LastKey == kScanUp) {
    run.FocusField = kDone;
    run.LastKey = 0;
  }
}

// Returns true once the configuration has been saved.
bool DoneField(Run& run) {
  const std::string block(1, static_cast<char>("█"_cp[0]));
  RenderAt(run, 22, 39, "\x1b[0;1;5;37;41m" + block + "\x1b[6C" + block + "\x1b[0m");
  for (;;) {
    InputEvent ev = PollFieldInput(run);
    if (ProtocolHoverTest(run)) break;
    if (ev.scan == kScanUp) {
      run.FocusField = kDone - 2;  // batch file of entry 9
      break;
    }
    if (ev.scan == kScanDown) {
      run.FocusField = kBatchPath;
      break;
    }
    bool held = false;
    if (run.MousePresent) {
      MouseState ms;
      ReadMouseButtons(run, ms);
      held = ms.left || ms.middle || ms.right;
    }
    if (ev.scan == kScanEnter || held) {
      if (run.MousePresent) HideMouse(run);
      WriteConfig(run);
      PlaySoundEffect(run, 9);
      return true;
    }
  }
  run.LastKey = 0;
  RenderAt(run, 22, 39, "\x1b[0;37;41m \x1b[6C \x1b[0m");
  return false;
}

void DrawScreen(Run& run) {
  ScreenWipe(run, 0);
  run.con.SetColour(15, 0);
  run.con.ClearText();
  if (run.MousePresent) HideMouse(run);
  RenderAt(run, 1, 1, ArtData("protocols"));
}

// Leaving the screen by any way ends the protocol context of the field editor.
struct ScreenFlag {
  Run& run;
  explicit ScreenFlag(Run& r) : run(r) {
    run.ProtocolScreenActive = 1;
    run.ProtocolHoverTest = tarn::ProtocolHoverTest;
  }
  ~ScreenFlag() { run.ProtocolScreenActive = 0; }
};

}  // namespace

int ProtocolNavigate(int f, int key) {
  if (key == kScanEnter) {
    if (f == 27)
      f = kDone;
    else if (f >= 19 && f <= 26)
      f -= 17;
    else if (f <= 18)
      f += 9;
  }
  if (key == kScanLeft && f >= 10 && f <= 27) f -= 9;
  if (key == kScanRight && f >= 2 && f <= 18) f += 9;
  if (key == kScanUp) {
    f -= 1;
    if (f < 1) f = kDone;
  }
  if (key == kScanDown) {
    if (f == kDone) f = 0;
    if (f == 27) f = kBatchPath;
    f += 1;
    if (f > kDone) f = 1;
  }
  return f;
}

bool ProtocolHoverTest(Run& run) {
  if (!run.MousePresent) return false;
  MouseState ms;
  ReadMousePosition(run, ms);
  auto take = [&](int position) {
    if (run.FocusField == position) return false;
    run.FocusField = position;
    return true;
  };
  if (ms.row == 2 && ms.col >= 29 && ms.col <= 74) return take(kBatchPath);
  if (ms.row == 22 && ms.col >= 39 && ms.col <= 46) return take(kDone);
  for (int r = 1; r <= 9; ++r) {
    if (ms.row != EntryRow(r)) continue;
    if (ms.col >= 14 && ms.col <= 16) return take(r);
    if (ms.col >= 28 && ms.col <= 48) return take(9 + r);
    if (ms.col >= 63 && ms.col <= 74) return take(18 + r);
  }
  return false;
}

void EditProtocols(Run& run) {
  DrawScreen(run);
  ScreenFlag flag(run);
  for (int e = 1; e <= kMaxProtocols; ++e) {
    ShowLetter(run, e);
    ShowValue(run, EntryRow(e), kName, run.cfg.protocols[e].type);
    ShowValue(run, EntryRow(e), kBatch, run.cfg.protocols[e].batchName);
  }
  if (run.MousePresent) {
    ShowMouse(run);
    MoveMouse(run, 1, 1);
  }

  // Every visit starts with the batch path, then the first menu letter.
  run.FocusField = kBatchPath;
  BatchPathField(run);
  run.FocusField = 0;
  run.LastKey = kScanDown;

  for (;;) {
    run.FocusField = ProtocolNavigate(run.FocusField, run.LastKey);
    run.LastKey = 0;
    int& f = run.FocusField;
    if (f >= 1 && f <= 9) MenuLetterField(run);
    if (f >= kFirstName && f < kFirstBatch) {
      int entry = f - 9;
      EditField(run, EntryRow(entry), kName, run.cfg.protocols[entry].type);
    }
    if (f >= kFirstBatch && f < kBatchPath) {
      int entry = f - 18;
      EditField(run, EntryRow(entry), kBatch, run.cfg.protocols[entry].batchName);
    }
    if (f == kBatchPath) BatchPathField(run);
    if (f == kDone && DoneField(run)) return;
  }
}

}  // namespace tarn
