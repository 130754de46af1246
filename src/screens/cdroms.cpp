#include "screens/cdroms.h"

#include <array>
#include <string>

#include "config/config_file.h"
#include "config/config_keys.h"
#include "config/file_message.h"
#include "console/cp437.h"
#include "edit/field_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/prompt.h"
#include "render/render.h"
#include "screens/disc_label.h"
#include "screens/field_kit.h"
#include "session/session.h"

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

// The typed fields; the editor's length and case come from the member's rule.
struct TextField {
  int field;
  const char* prompt;
  int row, editBlanks, afterBlanks;
  std::string CdromEntry::*member;
};
constexpr std::array<TextField, 4> kTextFields = {{
    {kTitle, "`Enter the {Title` of this disk", 8, 30, 29, &CdromEntry::name},
    {kPath, "`Enter the {DRIVE` and{ PATH `to }DISCWICK CDTYPE `files", 10, 30, 29, &CdromEntry::typeFilePath},
    {kAccess, "`Enter {USER LEVEL `allowed to }ACCESS` this CDROM", 14, 5, 5, &CdromEntry::viewLevel},
    {kDownload, "`Enter the {USER LEVEL `allowed to }DOWNLOAD` files", 16, 5, 5, &CdromEntry::downloadLevel},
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

// "Drive E:" where it fits the field; a longer drive text (OFFLINE, for a
// record saved without a drive) goes without the word, so it is read whole
// and not as a drive called OFF.
std::string DriveShown(const std::string& drive) {
  const std::string full = "Drive " + drive + ":";
  const int cells = kDriveShown.lastCol - 44 + 1;
  return static_cast<int>(full.size()) <= cells ? full : drive + ":";
}

class CdromScreen {
 public:
  CdromScreen(Session& session, CdromScreenState& state)
      : session_(session), pc_(session.pc), cfg_(session.config.cfg), con_(session.pc.con), state_(state) {}

  void Loop();

 private:
  CdromEntry& Record() { return cfg_.cdroms[CurrentDisk]; }

  void DrawScreen();
  void SetFieldColour() { tarn::SetFieldColour(pc_); }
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
    if (pc_.MousePresent) MoveMouse(pc_, row, col);
  }
  bool Hover() { return CdromHoverTest(pc_, state_.FocusField); }
  // One pass of a wait: the pointer before a key is taken, and again after
  // the poll. True when it moved the focus; otherwise ev holds what the
  // poll read (Escape ends the program there).
  bool HoverOrPoll(InputEvent& ev) { return HoverElsePoll(pc_, state_.FocusField, kRegions, ev) || Hover(); }
  // The same without the pointer after the poll: the key (0 when the pointer
  // moved the focus) in key and LastKey.
  bool HoverElseKey(int& key) {
    InputEvent ev;
    const bool moved = HoverElsePoll(pc_, state_.FocusField, kRegions, ev);
    key = state_.LastKey = ev.scan;
    return moved;
  }

  void DriveField();
  void NumberField();
  void TextFieldEdit(const TextField& f);
  void LabelField();
  void TypeField();
  void DeleteField();
  void DrawDeleteButton(bool pressed);
  void DeleteRecord();
  bool DoneField();

  Session& session_;
  Pc& pc_;
  SetupConfig& cfg_;
  Console& con_;
  CdromScreenState& state_;
  int CurrentDisk = 1;
  std::array<Cell, kRows * kCols> art_{};
};

void CdromScreen::DrawScreen() {
  if (pc_.MousePresent) HideMouse(pc_);
  con_.SetColour(kWhite, kBlack);
  con_.ClearText();
  RenderAt(pc_, 1, 1, ArtData(pc_.ColorMode ? "cdroms" : "cdroms_mono"));
  art_ = con_.Cells();
  if (pc_.MousePresent) ShowMouse(pc_);
}

void CdromScreen::Show(const Display& d, const std::string& value) {
  RestoreArt(d.row, d.blankCol + d.blanks, d.lastCol);
  con_.Locate(d.row, d.blankCol);
  con_.Write(std::string(d.blanks, ' '));
  con_.PutGlyphs(d.row, 44, value, d.lastCol);
}

void CdromScreen::ShowDrive(bool editing) {
  if (editing)
    SetEditColour(pc_);
  else
    SetFieldColour();
  Show(kDriveShown, DriveShown(Record().driveLetter));
}

void CdromScreen::ShowRecord() {
  ShowDrive(false);
  SetFieldColour();
  for (const Display& d : kShown) Show(d, Record().*d.member);
}

void CdromScreen::ShowNumber(bool editing) {
  if (editing)
    SetEditColour(pc_);
  else if (pc_.ColorMode)
    con_.SetColour(kBlack, kGreen);
  else
    con_.SetColour(kBlack, kLightGrey);
  con_.Locate(6, 69);
  con_.Write("    ");
  con_.Locate(6, 69);
  con_.Write(" " + std::to_string(CurrentDisk));
}

void CdromScreen::ShowSelectPrompt() {
  ShowPrompt(pc_, pc_.MousePresent ? "}Use {ARROW KEYS }or {MOUSE } to Select"
                                     : "}Use {ARROW KEYS }to Select", state_.PromptRowOffset);
}

void CdromScreen::ClearPromptRow(int row) {
  con_.SetColour(kWhite, kBlack);
  con_.Locate(row, 8);
  con_.Write(std::string(64, ' '));
}

void CdromScreen::DriveField() {
  ShowPrompt(pc_, "`Enter }CDROM `Drive Letter for this DISK", state_.PromptRowOffset);
  ShowDrive(true);
  for (;;) {
    // The pointer first, so a key is not taken by a field it leaves at once;
    // not while the record has no drive.
    bool moved = Hover();
    if (moved && Record().driveLetter.empty()) {
      state_.FocusField = kDrive;
      moved = false;
    }
    InputEvent ev;
    if (!moved) {
      ev = PollFieldInput(pc_);
      state_.LastKey = ev.scan;
      if (int c = StoredKey(RuleOf(&CdromEntry::driveLetter), ev.ascii); c >= 0) {
        Record().driveLetter = std::string(1, static_cast<char>(c));
        ShowDrive(true);
      }
      moved = Hover();
    } else {
      state_.LastKey = 0;
    }
    if (Record().driveLetter.empty()) {
      // No way out until the record has a drive: not by key, not by pointer.
      state_.FocusField = kDrive;
      continue;
    }
    if (LeavesField(ev.scan) || moved) break;
  }
  ShowDrive(false);
}

void CdromScreen::NumberField() {
  ShowPrompt(pc_, "`Hit ^[{+ or -^] or ^[{CLICK LEFT/RIGHT BUTTON^] `for Next Disk", state_.PromptRowOffset);
  con_.SetCursorVisible(false);
  ShowNumber(true);
  int key = 0;
  for (;;) {
    if (HoverElseKey(key)) break;
    MouseState ms;
    bool held = ButtonHeld(pc_, ms);
    if (held) HoldRepeatPause(pc_);
    bool next = key == kScanPadPlus || key == kScanEquals || ms.left;
    bool previous = key == kScanPadMinus || key == kScanMinus || ms.right;
    if (next) {
      ShowPrompt(pc_, " ", state_.PromptRowOffset);
      CurrentDisk = CurrentDisk >= kMaxCdroms ? 1 : CurrentDisk + 1;
    }
    if (previous) {
      ShowPrompt(pc_, " ", state_.PromptRowOffset);
      CurrentDisk = CurrentDisk <= 1 ? kMaxCdroms : CurrentDisk - 1;
    }
    if (next || previous || held) {
      ShowNumber(true);
      ShowRecord();
    }
    bool moved = Hover();
    if (LeavesField(key) || moved) break;
  }
  ShowNumber(false);
  if (key == kScanLeft || (key == kScanUp && state_.FocusField == kNumber)) {
    state_.FocusField = kDrive;
    state_.LastKey = 0;
  }
}

void CdromScreen::TextFieldEdit(const TextField& f) {
  std::string& value = Record().*f.member;
  ShowPrompt(pc_, f.prompt, state_.PromptRowOffset);
  SetEditColour(pc_);
  con_.Locate(f.row, 43);
  con_.Write(std::string(f.editBlanks, ' '));
  con_.Locate(f.row, 44, 1);
  const FieldRule& rule = RuleOf(f.member);
  FieldEditOptions options;
  options.maxLength = rule.width;
  options.letterCase = rule.letters == CaseRule::KeepCase ? LetterCase::AsTyped : LetterCase::Upper;
  options.hover = [this] { return Hover(); };
  session_.AllowLowerCase = options.letterCase == LetterCase::AsTyped;
  const Console before = con_;
  state_.LastKey = EditTextField(pc_, options, value);
  // With a mouse Enter moves on at once: the editor parked the pointer off the fields.
  if (state_.LastKey == kScanEnter && pc_.MousePresent) ++state_.FocusField;
  PutBackOutsideField(con_, before, f.row, 43, 43 + f.editBlanks - 1);
  SetFieldColour();
  con_.Locate(f.row, 43);
  con_.Write(std::string(f.afterBlanks, ' '));
  for (const Display& d : kShown)
    if (d.row == f.row) Show(d, value);
}

void CdromScreen::LabelField() {
  ShowPrompt(pc_, "`To Read Label, Insert }CDROM` then hit ^[{ENTER^]", state_.PromptRowOffset);
  SetEditColour(pc_);
  con_.Locate(12, 43);
  con_.Write(std::string(13, ' '));
  con_.Locate(12, 44, 1);
  int key = 0;
  for (;;) {
    if (HoverElseKey(key)) break;
    bool moved = Hover();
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
    rec.volume = ReadDiscLabel(pc_.host.Files(), rec.driveLetter, rec.name);
    SetFieldColour();
    Show(kShown[2], rec.volume);
  }
}

void CdromScreen::TypeField() {
  int selection = 1;
  CdromEntry& rec = Record();
  if (rec.type.empty()) rec.type = "A";
  auto showLetter = [&] {
    SetEditColour(pc_);
    con_.Locate(18, 43);
    con_.Write("   ");
    con_.Locate(18, 44);
    con_.WriteGlyphs(std::string_view(rec.type).substr(0, 2));  // as stored, controls too
  };
  auto describe = [&] {
    ShowPrompt(pc_, std::string("@Filebase Code for: }") + kDiskTypes[selection].name, state_.PromptRowOffset);
  };
  showLetter();
  state_.PromptRowOffset = 3;
  ShowPrompt(pc_, pc_.MousePresent ? "`Use + - keys or ^[{CLICK MOUSE^]` to Toggle Disk Types"
                                     : "`Use + or - keys to Toggle Disk Types", state_.PromptRowOffset);
  state_.PromptRowOffset = 2;
  describe();

  int key = 0;
  for (;;) {
    if (HoverElseKey(key)) break;
    MouseState ms;
    if (ButtonHeld(pc_, ms)) HoldRepeatPause(pc_);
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
    bool moved = Hover();
    if (LeavesField(key) || moved) break;
  }
  if (key == kScanLeft) {
    state_.FocusField = kDrive;
    state_.LastKey = 0;
  }
  SetFieldColour();
  Show(kShown[5], rec.type);
  ClearPromptRow(21);
}

// Delete up or, while D is held, pressed: on the monochrome screen reversed
// and drawn back plain over the marks beside it; in colour moved into its
// shadow.
void CdromScreen::DrawDeleteButton(bool pressed) {
  if (!pc_.ColorMode) {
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
}

// The records after the current one move up a place and the last becomes
// empty; the number steps back to the record before, unless it is the first.
void CdromScreen::DeleteRecord() {
  auto& table = cfg_.cdroms;
  for (int n = CurrentDisk; n < kMaxCdroms; ++n) table[n] = table[n + 1];
  table[kMaxCdroms] = CdromEntry{};
  if (CurrentDisk > 1) {
    --CurrentDisk;
    ShowNumber(true);
  }
}

void CdromScreen::DeleteField() {
  const bool colour = pc_.ColorMode;
  // Marks and their removal; without colour plain blocks, which show there.
  const std::string_view mark = colour ? kSgrBlinkWhiteOnCyan : kSgrWhiteOnBlack;
  const std::string_view unmark = colour ? kSgrYellowOnCyan : kSgrWhiteOnBlack;
  ShowPrompt(pc_, "`Hit ^[{D^]` to ^*DELETE* }CDROM RECORD " + std::to_string(CurrentDisk), state_.PromptRowOffset);
  RenderAt(pc_, 15, 61, ButtonMarks(mark, 10, Block()));

  for (;;) {
    InputEvent ev;
    bool moved = HoverOrPoll(ev);
    if (moved) {
      state_.LastKey = 0;
      RenderAt(pc_, 15, 61, ButtonMarks(unmark, 10, " "));
      return;
    }
    if (ev.scan == kScanEnter || ev.scan == kScanDown) {
      state_.FocusField = kDone;
      state_.LastKey = 0;
      Park(24, 40);
      break;
    }
    if (ev.scan == kScanUp) {
      state_.LastKey = kScanUp;
      Park(25, 40);
      break;
    }
    if (ev.scan == kScanD) {
      state_.LastKey = 0;
      DrawDeleteButton(true);
      Pause(pc_, 1);
      DeleteRecord();
      break;
    }
  }
  DrawDeleteButton(false);
}

bool CdromScreen::DoneField() {
  ShowPrompt(pc_, pc_.MousePresent ? "`Hit ^[{ENTER^]` or ^[{CLICK MOUSE^]` to Exit"
                                     : "`Hit ^[{ENTER^]` to Exit", state_.PromptRowOffset);
  RenderAt(pc_, 17, 62, DoneMarksOn());
  for (;;) {
    InputEvent ev;
    bool moved = HoverOrPoll(ev);
    if (!moved && (ev.scan == kScanDown || ev.scan == kScanUp)) {
      state_.FocusField = ev.scan == kScanDown ? kDrive : kDelete;
      Park(25, 40);
      moved = true;
    }
    if (moved) {
      state_.LastKey = 0;
      RenderAt(pc_, 17, 62, DoneMarksOff(kSgrWhiteOnRed));
      ShowRecord();
      ShowSelectPrompt();
      return false;
    }
    MouseState ms;
    if (ev.scan == kScanEnter || ButtonHeld(pc_, ms)) {
      PressDoneButton(pc_, session_.sound, 17, 63);
      const int promptRowOffset = state_.PromptRowOffset;
      state_.PromptRowOffset = 0;
      state_.save = WriteConfig(session_.config);
      if (ShowSaveResult(pc_, session_.sound, state_.save)) return true;
      // Not saved: the button up again and the screen kept with its edits,
      // for Done again or a deliberate Escape.
      if (pc_.MousePresent) HideMouse(pc_);
      RestoreArt(17, 62, kCols);
      RestoreArt(18, 62, kCols);
      RenderAt(pc_, 17, 62, DoneMarksOn());
      if (pc_.MousePresent) ShowMouse(pc_);
      state_.PromptRowOffset = promptRowOffset;
    }
  }
}

void CdromScreen::Loop() {
  DrawScreen();
  CurrentDisk = 1;
  state_.FocusField = kDrive;
  state_.PromptRowOffset = 2;
  state_.LastKey = 0;
  ShowRecord();
  Park(25, 40);

  for (;;) {
    int& f = state_.FocusField;
    Hover();
    int key = state_.LastKey;
    if (key == kScanDown || key == kScanEnter || (key == kScanRight && f == kDrive))
      f = f >= kDone ? kDrive : f + 1;
    if (key == kScanUp || (key == kScanLeft && f == kNumber)) f = f <= kDrive ? kDone : f - 1;
    state_.LastKey = 0;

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

bool CdromHoverTest(Pc& pc, int& focus) { return HoverToFocus(pc, focus, kRegions); }

void EditCdroms(Session& session) {
  CdromScreenState state;
  EditCdroms(session, state);
}

void EditCdroms(Session& session, CdromScreenState& state) {
  CdromScreen screen(session, state);
  screen.Loop();
}

}  // namespace tarn
