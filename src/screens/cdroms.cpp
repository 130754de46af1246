#include "screens/cdroms.h"

#include <array>
#include <string>

#include "app/run.h"
#include "config/config_file.h"
#include "console/cp437.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/disc_label.h"
#include "screens/field_kit.h"

namespace tarn {
namespace {

enum Field : int {
  kDrive = 1,
  kNumber,
  kTitle,
  kPath,
  kLabel,
  kAccess,
  kDownload,
  kType,
  kDelete,
  kDone,
};


// How a value is shown: blanks in the field colour, the value at column 44,
// cut at lastCol; the art from the blanks' end to lastCol is put back first,
// so a shorter value never leaves the tail of a longer one behind.
struct Display {
  int row, blankCol, blanks, lastCol;
  std::string CdromEntry::*member;
};
constexpr Display kDriveShown{6, 43, 10, 52, &CdromEntry::driveLetter};
constexpr std::array<Display, 6> kShown = {{
    {8, 44, 29, 73, &CdromEntry::name},
    {10, 44, 29, 73, &CdromEntry::typeFilePath},
    {12, 43, 13, 55, &CdromEntry::volume},
    {14, 43, 4, 47, &CdromEntry::viewLevel},
    {16, 43, 4, 47, &CdromEntry::downloadLevel},
    {18, 43, 3, 45, &CdromEntry::type},
}};

// The typed fields and their editor settings.
struct TextField {
  int field;
  const char* prompt;
  int row, editBlanks, afterBlanks, maxLength;
  LetterCase letterCase;
  std::string CdromEntry::*member;
};
constexpr std::array<TextField, 4> kTextFields = {{
    {kTitle, "`Enter the {Title` of this disk", 8, 30, 29, 28, LetterCase::AsTyped, &CdromEntry::name},
    {kPath, "`Enter the {DRIVE` and{ PATH `to }DISCWICK CDTYPE `files", 10, 30, 29, 30, LetterCase::Upper,
     &CdromEntry::typeFilePath},
    {kAccess, "`Enter {USER LEVEL `allowed to }ACCESS` this CDROM", 14, 5, 5, 3, LetterCase::Upper,
     &CdromEntry::viewLevel},
    {kDownload, "`Enter the {USER LEVEL `allowed to }DOWNLOAD` files", 16, 5, 5, 3, LetterCase::Upper,
     &CdromEntry::downloadLevel},
}};

constexpr std::array<HitRegion, 10> kRegions = {{
    {kDrive, 6, 43, 52},
    {kNumber, 6, 56, 72},
    {kTitle, 8, 43, 72},
    {kPath, 10, 43, 72},
    {kLabel, 12, 43, 55},
    {kAccess, 14, 43, 47},
    {kDownload, 16, 43, 47},
    {kType, 18, 43, 45},
    {kDelete, 15, 62, 69},
    {kDone, 17, 63, 68},
}};

class CdromScreen {
 public:
  explicit CdromScreen(Run& run) : run_(run), con_(run.pc.con) {}

  void Loop();

 private:
  CdromEntry& Record() { return run_.cfg.cdroms[CurrentDisk]; }

  void DrawScreen();
  void SetFieldColour() { tarn::SetFieldColour(run_); }
  void RestoreArt(int row, int first, int last) {
    for (int c = first; c <= last; ++c) {
      const Cell& cell = art_[(row - 1) * kCols + (c - 1)];
      con_.SetCell(row, c, cell.ch, cell.attr);
    }
  }
  void Show(const Display& d, const std::string& value);
  void ShowDrive(bool editing);
  void ShowRecord();
  void ShowNumber(bool editing);
  void ShowSelectPrompt();
  void ClearPromptRow(int row);
  void Park(int row, int col) {
    if (run_.pc.MousePresent) MoveMouse(run_.pc, row, col);
  }

  void DriveField();
  void NumberField();
  void TextFieldEdit(const TextField& f);
  void LabelField();
  void TypeField();
  void DeleteField();
  bool DoneField();

  Run& run_;
  Console& con_;
  int CurrentDisk = 1;
  std::array<Cell, kRows * kCols> art_{};
};

void CdromScreen::DrawScreen() {
  if (run_.pc.MousePresent) HideMouse(run_.pc);
  con_.SetColour(kWhite, kBlack);
  con_.ClearText();
  RenderAt(run_.pc, 1, 1, ArtData(run_.pc.ColorMode ? "cdroms" : "cdroms_mono"));
  art_ = con_.Cells();
  if (run_.pc.MousePresent) ShowMouse(run_.pc);
}

void CdromScreen::Show(const Display& d, const std::string& value) {
  RestoreArt(d.row, d.blankCol + d.blanks, d.lastCol);
  con_.Locate(d.row, d.blankCol);
  con_.Write(std::string(d.blanks, ' '));
  con_.PutGlyphs(d.row, 44, value, d.lastCol);
}

void CdromScreen::ShowDrive(bool editing) {
  if (editing)
    SetEditColour(run_.pc);
  else
    SetFieldColour();
  Show(kDriveShown, "Drive " + Record().driveLetter + ":");
}

void CdromScreen::ShowRecord() {
  ShowDrive(false);
  SetFieldColour();
  for (const Display& d : kShown) Show(d, Record().*d.member);
}

void CdromScreen::ShowNumber(bool editing) {
  if (editing)
    SetEditColour(run_.pc);
  else if (run_.pc.ColorMode)
    con_.SetColour(kBlack, kGreen);
  else
    con_.SetColour(kBlack, kLightGrey);
  con_.Locate(6, 69);
  con_.Write("    ");
  con_.Locate(6, 69);
  con_.Write(" " + std::to_string(CurrentDisk));
}

void CdromScreen::ShowSelectPrompt() {
  ShowPrompt(run_.pc, run_.pc.MousePresent ? "}Use {ARROW KEYS }or {MOUSE } to Select"
                                     : "}Use {ARROW KEYS }to Select", run_.PromptRowOffset);
}

void CdromScreen::ClearPromptRow(int row) {
  con_.SetColour(kWhite, kBlack);
  con_.Locate(row, 8);
  con_.Write(std::string(64, ' '));
}

void CdromScreen::DriveField() {
  ShowPrompt(run_.pc, "`Enter }CDROM `Drive Letter for this DISK", run_.PromptRowOffset);
  ShowDrive(true);
  for (;;) {
    InputEvent ev = PollFieldInput(run_.pc);
    run_.LastKey = ev.scan;
    int c = ev.ascii;
    if (c >= 65 && c <= 122) {
      if (c >= 'a' && c <= 'z') c -= 32;
      Record().driveLetter = std::string(1, static_cast<char>(c));
      ShowDrive(true);
    }
    bool moved = CdromHoverTest(run_);
    if (Record().driveLetter.empty()) {
      // No way out until the record has a drive: not by key, not by pointer.
      run_.FocusField = kDrive;
      continue;
    }
    if (LeavesField(ev.scan) || moved) break;
  }
  ShowDrive(false);
}

void CdromScreen::NumberField() {
  ShowPrompt(run_.pc, "`Hit ^[{+ or -^] or ^[{CLICK LEFT/RIGHT BUTTON^] `for Next Disk", run_.PromptRowOffset);
  con_.SetCursorVisible(false);
  ShowNumber(true);
  int key = 0;
  for (;;) {
    key = run_.LastKey = PollFieldInput(run_.pc).scan;
    MouseState ms;
    bool held = ButtonHeld(run_, ms);
    if (held) HoldRepeatPause(run_.pc);
    bool next = key == kScanPadPlus || key == kScanEquals || ms.left;
    bool previous = key == kScanPadMinus || key == kScanMinus || ms.right;
    if (next) {
      ShowPrompt(run_.pc, " ", run_.PromptRowOffset);
      CurrentDisk = CurrentDisk >= kMaxCdroms ? 1 : CurrentDisk + 1;
    }
    if (previous) {
      ShowPrompt(run_.pc, " ", run_.PromptRowOffset);
      CurrentDisk = CurrentDisk <= 1 ? kMaxCdroms : CurrentDisk - 1;
    }
    if (next || previous || held) {
      ShowNumber(true);
      ShowRecord();
    }
    bool moved = CdromHoverTest(run_);
    if (LeavesField(key) || moved) break;
  }
  ShowNumber(false);
  if (key == kScanLeft || (key == kScanUp && run_.FocusField == kNumber)) {
    run_.FocusField = kDrive;
    run_.LastKey = 0;
  }
}

void CdromScreen::TextFieldEdit(const TextField& f) {
  std::string& value = Record().*f.member;
  ShowPrompt(run_.pc, f.prompt, run_.PromptRowOffset);
  SetEditColour(run_.pc);
  con_.Locate(f.row, 43);
  con_.Write(std::string(f.editBlanks, ' '));
  con_.Locate(f.row, 44, 1);
  run_.AllowLowerCase = f.letterCase == LetterCase::AsTyped;
  FieldEditOptions options;
  options.maxLength = f.maxLength;
  options.letterCase = f.letterCase;
  options.hover = [this] { return CdromHoverTest(run_); };
  const Console before = con_;
  run_.LastKey = EditTextField(run_.pc, options, value);
  if (run_.LastKey == kScanEnter && run_.pc.MousePresent) ++run_.FocusField;
  PutBackOutsideField(con_, before, f.row, 43, 43 + f.editBlanks - 1);
  SetFieldColour();
  con_.Locate(f.row, 43);
  con_.Write(std::string(f.afterBlanks, ' '));
  for (const Display& d : kShown)
    if (d.row == f.row) Show(d, value);
}

void CdromScreen::LabelField() {
  ShowPrompt(run_.pc, "`To Read Label, Insert }CDROM` then hit ^[{ENTER^]", run_.PromptRowOffset);
  SetEditColour(run_.pc);
  con_.Locate(12, 43);
  con_.Write(std::string(13, ' '));
  con_.Locate(12, 44, 1);
  int key = 0;
  for (;;) {
    key = run_.LastKey = PollFieldInput(run_.pc).scan;
    bool moved = CdromHoverTest(run_);
    if (LeavesField(key) || moved) break;
  }
  // A label can only be read from a drive; a record without one leaves the
  // field as it came.
  CdromEntry& rec = Record();
  if (key == kScanEnter && !rec.driveLetter.empty()) {
    SetFieldColour();
    Park(23, 40);
    con_.Locate(12, 43);
    con_.Write(std::string(13, ' '));
    rec.volume = ReadDiscLabel(run_.pc.host.Files(), rec.driveLetter, rec.name);
    SetFieldColour();
    Show(kShown[2], rec.volume);
  }
}

void CdromScreen::TypeField() {
  int selection = 1;
  CdromEntry& rec = Record();
  if (rec.type.empty()) rec.type = "A";
  auto showLetter = [&] {
    SetEditColour(run_.pc);
    con_.Locate(18, 43);
    con_.Write("   ");
    con_.Locate(18, 44);
    con_.WriteGlyphs(std::string_view(rec.type).substr(0, 2));  // as stored, controls too
  };
  auto describe = [&] {
    ShowPrompt(run_.pc, std::string("@Filebase Code for: }") + kDiskTypes[selection].name, run_.PromptRowOffset);
  };
  showLetter();
  run_.PromptRowOffset = 3;
  ShowPrompt(run_.pc, run_.pc.MousePresent ? "`Use + - keys or ^[{CLICK MOUSE^]` to Toggle Disk Types"
                                     : "`Use + or - keys to Toggle Disk Types", run_.PromptRowOffset);
  run_.PromptRowOffset = 2;
  describe();

  int key = 0;
  for (;;) {
    key = run_.LastKey = PollFieldInput(run_.pc).scan;
    MouseState ms;
    if (ButtonHeld(run_, ms)) HoldRepeatPause(run_.pc);
    bool changed = false;
    if (key == kScanPadPlus || ms.left) {
      selection = selection >= 7 ? 1 : selection + 1;
      changed = true;
    }
    if (key == kScanPadMinus || ms.right) {
      selection = selection <= 1 ? 7 : selection - 1;
      changed = true;
    }
    if (changed) {
      rec.type = std::string(1, kDiskTypes[selection].letter);
      showLetter();
      describe();
    }
    bool moved = CdromHoverTest(run_);
    if (LeavesField(key) || moved) break;
  }
  if (key == kScanLeft) {
    run_.FocusField = kDrive;
    run_.LastKey = 0;
  }
  SetFieldColour();
  Show(kShown[5], rec.type);
  ClearPromptRow(21);
}

void CdromScreen::DeleteField() {
  const bool colour = run_.pc.ColorMode;
  // Marks and their removal; without colour plain blocks, which show there.
  const std::string_view mark = colour ? kSgrBlinkWhiteOnCyan : kSgrWhiteOnBlack;
  const std::string_view unmark = colour ? kSgrYellowOnCyan : kSgrWhiteOnBlack;
  ShowPrompt(run_.pc, "`Hit ^[{D^]` to ^*DELETE* }CDROM RECORD " + std::to_string(CurrentDisk), run_.PromptRowOffset);
  RenderAt(run_.pc, 15, 61, ButtonMarks(mark, 10, Block()));

  auto drawButton = [&](bool pressed) {
    if (!colour) {
      // Reverse while pressed; drawn back plain over the marks beside it.
      con_.SetColour(pressed ? kBlack : kWhite, pressed ? kWhite : kBlack);
      con_.Locate(15, pressed ? 62 : 61);
      con_.Write(pressed ? " Delete " : "  Delete  ");
      return;
    }
    if (pressed) {
      con_.SetColour(kBlue, kBlue);
      con_.Locate(15, 61);
      con_.Write(" ");
      con_.SetColour(kYellow, kCyan);
      con_.Write("  Delete  ");
      con_.SetColour(kBlue, kBlue);
      con_.Locate(16, 62);
      con_.Write(std::string(10, ' '));
    } else {
      con_.SetColour(kYellow, kCyan);
      con_.Locate(15, 61);
      con_.Write("  Delete  ");
      con_.SetColour(kBlack, kBlue);
      con_.Write("▄"_cp);
      con_.Locate(16, 62);
      std::string shadow;
      for (int i = 0; i < 10; ++i) shadow += "▀"_cp;
      con_.Write(shadow);
    }
  };

  for (;;) {
    InputEvent ev = PollInput(run_.pc);
    if (ev.scan == kScanEsc) QuickExit(run_.pc);
    if (CdromHoverTest(run_)) {
      run_.LastKey = 0;
      RenderAt(run_.pc, 15, 61, ButtonMarks(unmark, 10, " "));
      return;
    }
    if (ev.scan == kScanEnter || ev.scan == kScanDown) {
      run_.FocusField = kDone;
      run_.LastKey = 0;
      Park(24, 40);
      break;
    }
    if (ev.scan == kScanUp) {
      run_.LastKey = kScanUp;
      Park(25, 40);
      break;
    }
    if (ev.scan == kScanD) {
      run_.LastKey = 0;
      drawButton(true);
      Pause(run_.pc, 1);
      auto& table = run_.cfg.cdroms;
      for (int n = CurrentDisk; n < kMaxCdroms; ++n) table[n] = table[n + 1];
      table[kMaxCdroms] = CdromEntry{};
      if (CurrentDisk > 1) {
        --CurrentDisk;
        ShowNumber(true);
      }
      break;
    }
  }
  drawButton(false);
}

bool CdromScreen::DoneField() {
  ShowPrompt(run_.pc, run_.pc.MousePresent ? "`Hit ^[{ENTER^]` or ^[{CLICK MOUSE^]` to Exit"
                                     : "`Hit ^[{ENTER^]` to Exit", run_.PromptRowOffset);
  RenderAt(run_.pc, 17, 62, DoneMarksOn());
  for (;;) {
    InputEvent ev = PollInput(run_.pc);
    if (ev.scan == kScanEsc) QuickExit(run_.pc);
    bool moved = CdromHoverTest(run_);
    if (!moved && (ev.scan == kScanDown || ev.scan == kScanUp)) {
      run_.FocusField = ev.scan == kScanDown ? kDrive : kDelete;
      Park(25, 40);
      moved = true;
    }
    if (moved) {
      run_.LastKey = 0;
      RenderAt(run_.pc, 17, 62, DoneMarksOff(kSgrWhiteOnRed));
      ShowRecord();
      ShowSelectPrompt();
      return false;
    }
    MouseState ms;
    if (ev.scan == kScanEnter || ButtonHeld(run_, ms)) {
      PressDoneButton(run_.pc, run_.sound, 17, 63);
      run_.PromptRowOffset = 0;
      WriteConfig(run_);
      return true;
    }
  }
}

void CdromScreen::Loop() {
  DrawScreen();
  CurrentDisk = 1;
  run_.FocusField = kDrive;
  run_.PromptRowOffset = 2;
  run_.LastKey = 0;
  ShowRecord();
  Park(25, 40);

  for (;;) {
    int& f = run_.FocusField;
    CdromHoverTest(run_);
    int key = run_.LastKey;
    if (key == kScanDown || key == kScanEnter || (key == kScanRight && f == kDrive))
      f = f >= kDone ? kDrive : f + 1;
    if (key == kScanUp || (key == kScanLeft && f == kNumber)) f = f <= kDrive ? kDone : f - 1;
    run_.LastKey = 0;

    // One pass in field order: a field that moves the focus on to a later
    // field (a hover, Delete's Down to Done) lets that field run in the same
    // pass, before the next navigation step.
    for (int h = kDrive; h <= kDelete; ++h) {
      if (f != h) continue;
      if (h == kType) ClearPromptRow(21);
      switch (h) {
        case kDrive: DriveField(); break;
        case kNumber: NumberField(); break;
        case kLabel: LabelField(); break;
        case kType: TypeField(); break;
        case kDelete: DeleteField(); break;
        default:
          for (const TextField& t : kTextFields)
            if (t.field == h) TextFieldEdit(t);
          break;
      }
      ShowRecord();
      ShowSelectPrompt();
      if (h == kType) RestoreArt(22, 8, 71);  // the panel again under the toggle prompt
    }
    if (f == kDone && DoneField()) return;
  }
}

}  // namespace

bool CdromHoverTest(Run& run) { return HoverToFocus(run, kRegions); }

void EditCdroms(Run& run) {
  CdromScreen screen(run);
  screen.Loop();
  run.PromptRowOffset = 0;
}

}  // namespace tarn
