#include "screens/protocols.h"

#include <array>
#include <string>

#include "config/config_file.h"
#include "config/config_keys.h"
#include "config/file_message.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "render/render.h"
#include "screens/field_kit.h"
#include "session/session.h"
#include "sound/sound_effects.h"

namespace tarn {
namespace {

// Positions of FocusField: 1-9 the menu letters, 10-18 the names, 19-27 the
// batch files, then the batch path and Done.
constexpr int kFirstName = 10;
constexpr int kFirstBatch = 19;
constexpr int kBatchPath = 28;
constexpr int kDone = 29;

int EntryRow(int entry) { return 2 + 2 * entry; }

// Where each key sends the focus. Position 0 stands before the first letter,
// where the visit starts. Keys a field handles itself (Enter and Down on the
// batch path, Right on the first letter, Enter on Done) never reach the table.
struct ProtocolMove {
  int up, down, enter, left, right;
};
// clang-format off
constexpr std::array<ProtocolMove, kDone + 1> kMoves = {{
    {29, 1, 9, 0, 0},      // 0 before the first field
    {29, 2, 10, 1, 1},     // 1 letter 1
    {1, 3, 11, 2, 11},     // 2 letter 2
    {2, 4, 12, 3, 12},     // 3 letter 3
    {3, 5, 13, 4, 13},     // 4 letter 4
    {4, 6, 14, 5, 14},     // 5 letter 5
    {5, 7, 15, 6, 15},     // 6 letter 6
    {6, 8, 16, 7, 16},     // 7 letter 7
    {7, 9, 17, 8, 17},     // 8 letter 8
    {8, 10, 18, 9, 18},    // 9 letter 9
    {9, 11, 19, 1, 19},    // 10 name 1
    {10, 12, 20, 2, 20},   // 11 name 2
    {11, 13, 21, 3, 21},   // 12 name 3
    {12, 14, 22, 4, 22},   // 13 name 4
    {13, 15, 23, 5, 23},   // 14 name 5
    {14, 16, 24, 6, 24},   // 15 name 6
    {15, 17, 25, 7, 25},   // 16 name 7
    {16, 18, 26, 8, 26},   // 17 name 8
    {17, 19, 27, 9, 27},   // 18 name 9
    {18, 20, 2, 10, 19},   // 19 batch file 1: Enter goes to the next letter
    {19, 21, 3, 11, 20},   // 20 batch file 2
    {20, 22, 4, 12, 21},   // 21 batch file 3
    {21, 23, 5, 13, 22},   // 22 batch file 4
    {22, 24, 6, 14, 23},   // 23 batch file 5
    {23, 25, 7, 15, 24},   // 24 batch file 6
    {24, 26, 8, 16, 25},   // 25 batch file 7
    {25, 27, 9, 17, 26},   // 26 batch file 8
    {26, 29, 29, 18, 27},  // 27 batch file 9: Down passes over the batch path
    {27, 29, 28, 28, 28},  // 28 batch path
    {28, 1, 29, 29, 29},   // 29 Done
}};

// Pointer regions: the batch path, Done, then per entry letter, name, batch file.
constexpr std::array<HitRegion, kDone> kRegions = {{
    {28, 2, 29, 74}, {29, 22, 39, 46},
    {1, 4, 14, 16},  {10, 4, 28, 48},  {19, 4, 63, 74},
    {2, 6, 14, 16},  {11, 6, 28, 48},  {20, 6, 63, 74},
    {3, 8, 14, 16},  {12, 8, 28, 48},  {21, 8, 63, 74},
    {4, 10, 14, 16}, {13, 10, 28, 48}, {22, 10, 63, 74},
    {5, 12, 14, 16}, {14, 12, 28, 48}, {23, 12, 63, 74},
    {6, 14, 14, 16}, {15, 14, 28, 48}, {24, 14, 63, 74},
    {7, 16, 14, 16}, {16, 16, 28, 48}, {25, 16, 63, 74},
    {8, 18, 14, 16}, {17, 18, 28, 48}, {26, 18, 63, 74},
    {9, 20, 14, 16}, {18, 20, 28, 48}, {27, 20, 63, 74},
}};
// clang-format on

// One typed field of the table: its blanks start one column left of the value.
// A value is shown up to lastCol: one past the blanks, except where that
// cell is the frame.
struct TextField {
  int blankCol;
  const FieldRule& rule;  // its width: the blanks written and the editor's maximum
  int lastCol;
};
constexpr TextField kName{29, RuleOf(&ProtocolEntry::type), 49};
constexpr TextField kBatch{63, RuleOf(&ProtocolEntry::batchName), 75};
constexpr TextField kPath{29, RuleOf(&SetupConfig::batchDirectory), 75};

void ShowValue(ProtocolScreen& screen, int row, const TextField& f, const std::string& value) {
  SetFieldColour(screen.pc);
  screen.pc.con.Locate(row, f.blankCol);
  screen.pc.con.Write(std::string(f.rule.width, ' '));
  screen.pc.con.PutGlyphs(row, f.blankCol + 1, value, f.lastCol);
}

void EditField(ProtocolScreen& screen, int row, const TextField& f, std::string& value) {
  screen.pc.con.Locate(row, f.blankCol, 1);
  SetEditColour(screen.pc);
  screen.pc.con.Write(std::string(f.rule.width, ' '));
  screen.pc.con.Locate(row, f.blankCol + 1, 1);
  FieldEditOptions options;
  options.maxLength = f.rule.width;
  options.letterCase = f.rule.letters == CaseRule::KeepCase ? LetterCase::AsTyped : LetterCase::Upper;
  options.leaveKeys = {kScanLeft, kScanRight};
  options.hover = [&screen] { return ProtocolHoverTest(screen.pc, screen.FocusField); };
  screen.session.AllowLowerCase = options.letterCase == LetterCase::AsTyped;
  const Console before = screen.pc.con;
  // Enter goes where the key table says, with a mouse too.
  screen.LastKey = EditTextField(screen.pc, options, value);
  PutBackOutsideField(screen.pc.con, before, row, f.blankCol, f.lastCol);
  ShowValue(screen, row, f, value);
}

void ShowLetter(ProtocolScreen& screen, int entry) {
  const std::string& letter = screen.cfg.protocols[entry].menuLetter;
  SetFieldColour(screen.pc);
  screen.pc.con.PutGlyphs(EntryRow(entry), 14, letter.empty() ? "   " : " " + letter + " ", 16);
}

void MenuLetterField(ProtocolScreen& screen) {
  const int focus = screen.FocusField;
  const int row = EntryRow(focus);
  std::string& letter = screen.cfg.protocols[focus].menuLetter;
  screen.pc.con.Locate(row, 14);
  SetEditColour(screen.pc);
  screen.pc.con.Write("   ");
  screen.pc.con.Locate(row, 15, 1);

  int key = 0;
  for (;;) {
    // The pointer first, so a letter typed after a keyboard move it takes
    // back lands in its row.
    InputEvent ev;
    const bool hovered = HoverElsePoll(screen.pc, screen.FocusField, kRegions, ev);
    screen.LastKey = key = ev.scan;
    if (hovered) break;
    if (int c = StoredKey(RuleOf(&ProtocolEntry::menuLetter), ev.ascii); c >= 0) {
      letter = std::string(1, static_cast<char>(c));
      SetEditColour(screen.pc);
      screen.pc.con.Locate(row, 15, 0);
      screen.pc.con.Write(letter);
    }
    bool moved = ProtocolHoverTest(screen.pc, screen.FocusField);
    if (LeavesField(key) || moved) break;
  }

  ShowLetter(screen, focus);
  if (key == kScanLeft || (key == kScanUp && focus == 1)) {
    screen.FocusField = kBatchPath;
    screen.LastKey = 0;
  } else if (key == kScanRight && focus == 1) {
    screen.FocusField = kFirstName;
    screen.LastKey = 0;
  }
}

void BatchPathField(ProtocolScreen& screen) {
  EditField(screen, 2, kPath, screen.cfg.batchDirectory);
  if (screen.LastKey == kScanEnter || screen.LastKey == kScanDown) {
    screen.FocusField = 1;
    screen.LastKey = 0;
  } else if (screen.LastKey == kScanUp) {
    screen.FocusField = kDone;
    screen.LastKey = 0;
  }
}

// Returns true once the configuration has been saved.
bool DoneField(ProtocolScreen& screen) {
  RenderAt(screen.pc, 22, 39, DoneMarksOn());
  for (;;) {
    InputEvent ev;
    if (HoverElsePoll(screen.pc, screen.FocusField, kRegions, ev)) break;
    screen.LastKey = ev.scan;
    if (ProtocolHoverTest(screen.pc, screen.FocusField)) break;
    if (ev.scan == kScanUp) {
      screen.FocusField = kDone - 2;  // batch file of entry 9
      break;
    }
    if (ev.scan == kScanDown) {
      screen.FocusField = kBatchPath;
      break;
    }
    if (ev.scan == kScanEnter || ButtonHeld(screen.pc)) {
      if (screen.pc.MousePresent) HideMouse(screen.pc);
      screen.save = WriteConfig(screen.session.config);
      if (!ShowSaveResult(screen.pc, screen.session.sound, screen.save)) {
        // The screen stays with its edits, for Done again or a deliberate Escape.
        if (screen.pc.MousePresent) ShowMouse(screen.pc);
        continue;
      }
      PlaySoundEffect(screen.session.sound, 9);
      return true;
    }
  }
  screen.LastKey = 0;
  RenderAt(screen.pc, 22, 39, DoneMarksOff());
  return false;
}

void DrawScreen(ProtocolScreen& screen) {
  ScreenWipe(screen.pc, 0);
  screen.pc.con.SetColour(kWhite, kBlack);
  screen.pc.con.ClearText();
  if (screen.pc.MousePresent) HideMouse(screen.pc);
  RenderAt(screen.pc, 1, 1, ArtData("protocols"));
}

}  // namespace

int ProtocolNavigate(int f, int key) {
  if (f < 0 || f > kDone) return f;
  const ProtocolMove& m = kMoves[f];
  switch (key) {
    case kScanUp: return m.up;
    case kScanDown: return m.down;
    case kScanEnter: return m.enter;
    case kScanLeft: return m.left;
    case kScanRight: return m.right;
    default: return f;
  }
}

bool ProtocolHoverTest(Pc& pc, int& focus) { return HoverToFocus(pc, focus, kRegions); }

ProtocolScreen::ProtocolScreen(Session& s) : session(s), pc(s.pc), cfg(s.config.cfg) {}

void EditProtocols(Session& session) {
  ProtocolScreen screen(session);
  EditProtocols(screen);
}

void EditProtocols(ProtocolScreen& screen) {
  DrawScreen(screen);
  for (int e = 1; e <= kMaxProtocols; ++e) {
    ShowLetter(screen, e);
    ShowValue(screen, EntryRow(e), kName, screen.cfg.protocols[e].type);
    ShowValue(screen, EntryRow(e), kBatch, screen.cfg.protocols[e].batchName);
  }
  if (screen.pc.MousePresent) {
    ShowMouse(screen.pc);
    MoveMouse(screen.pc, 1, 1);
  }

  // Every visit starts with the batch path, then the first menu letter.
  screen.FocusField = kBatchPath;
  BatchPathField(screen);
  screen.FocusField = 0;
  screen.LastKey = kScanDown;

  for (;;) {
    screen.FocusField = ProtocolNavigate(screen.FocusField, screen.LastKey);
    screen.LastKey = 0;
    int& f = screen.FocusField;
    // Deliberately not else-if: a field that moves the focus itself (Right on
    // the first letter, a hover) runs straight into the new field's handler
    // in the same pass, without a navigation step between.
    if (f >= 1 && f <= 9) MenuLetterField(screen);
    if (f >= kFirstName && f < kFirstBatch) {
      int entry = f - 9;
      EditField(screen, EntryRow(entry), kName, screen.cfg.protocols[entry].type);
    }
    if (f >= kFirstBatch && f < kBatchPath) {
      int entry = f - 18;
      EditField(screen, EntryRow(entry), kBatch, screen.cfg.protocols[entry].batchName);
    }
    if (f == kBatchPath) BatchPathField(screen);
    if (f == kDone && DoneField(screen)) return;
  }
}

}  // namespace tarn
