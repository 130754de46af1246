#include "screens/door_menu.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "app/run.h"
#include "config/config_file.h"
#include "config/door_file.h"
#include "edit/line_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/render.h"
#include "screens/field_kit.h"
#include "sound/sound_effects.h"

namespace tarn {
namespace {

constexpr int kCells = 20;
constexpr int kNextPage = 21;
constexpr int kDone = 22;
constexpr int kMessageTop = 15, kMessageBottom = 19;
constexpr int kButtonRow = 21;
constexpr int kInputLast = 76;  // the input line's last column inside the frame

constexpr int CellRow(int cell) { return 4 + 2 * ((cell - 1) / 4); }
constexpr int CellCol(int cell) { return 5 + 18 * ((cell - 1) % 4); }

// The twenty cells (17 columns each), Done, and last Next Page, which is
// there only when there is a second page.
constexpr std::array<HitRegion, kCells + 2> kRegions = [] {
  std::array<HitRegion, kCells + 2> r{};
  for (int k = 1; k <= kCells; ++k) r[k - 1] = {k, CellRow(k), CellCol(k), CellCol(k) + kDoorNameWidth - 1};
  r[kCells] = {kDone, kButtonRow, 69, 76};
  r[kCells + 1] = {kNextPage, kButtonRow, 4, 16};
  return r;
}();

// What ended a wait: a key of the five, a button held down, or the pointer
// moving the focus to another element.
struct Choice {
  int scan = 0;
  bool button = false;
  bool moved = false;
  bool Activates() const { return !moved && (scan == kScanEnter || button); }
};

Choice WaitForChoice(Run& run) {
  for (;;) {
    InputEvent ev;
    PollInput(run.pc, ev, run.pc.MousePresent);
    if (ev.scan == kScanEsc) QuickExit(run.pc);
    Choice c;
    if (ev.ascii == 13) ev.scan = kScanEnter;
    if (LeavesField(ev.scan)) c.scan = ev.scan;
    if (run.pc.MousePresent) {
      c.moved = DoorHoverTest(run);
      c.button = ButtonHeld(run);
    }
    if (c.scan || c.button || c.moved) return c;
  }
}

// A held button acts once: the next wait must not take the same press for a
// new choice (a click on Next Page would otherwise open the first door).
void WaitButtonsUp(Run& run) {
  while (ButtonHeld(run)) run.pc.host.Idle();
}

// The doorNames entry of a door, 17 spaces outside the table.
std::string CellName(const Run& run, int door) {
  if (door < 1 || door > kMaxDoors) return std::string(kDoorNameWidth, ' ');
  const std::string& n = run.cfg.doorNames[door];
  return n.empty() ? std::string(kDoorNameWidth, ' ') : n;
}

// Names are shown as written: they are not markup, and an underscore must
// not break the grid while a cell is served.
void WriteName(Run& run, const std::string& name) {
  int row = run.pc.con.Row(), col = run.pc.con.Col();
  int n = run.pc.con.PutGlyphs(row, col, name);
  run.pc.con.Locate(row, std::min(col + n, kCols));
}

void DrawButtonRow(Run& run) {
  if (run.cfg.doorCount > kCells)
    RenderAt(run.pc, kButtonRow, 4,
             std::string(kSgrAddWhiteOnGreen) + "  Next Page  " + std::string(kSgrReset) + std::string(52, ' ') +
                 std::string(kSgrAddWhiteOnRed) + "  Done  ", run.DoorTextMode != 0);
  else
    RenderAt(run.pc, kButtonRow, 4, std::string(65, ' ') + std::string(kSgrAddWhiteOnRed) + "  Done  ", run.DoorTextMode != 0);
}

void DrawDoorScreen(Run& run) {
  if (run.pc.MousePresent) HideMouse(run.pc);
  run.pc.con.ClearText();
  run.pc.con.SetCursorVisible(false);
  run.pc.con.Locate(1, 1);
  RenderColorText(run.pc, ArtData("doors"), 0, 0, run.DoorTextMode != 0);
  DrawButtonRow(run);
}

void ShowMovePrompt(Run& run) {
  if (run.pc.MousePresent)
    RenderAt(run.pc, 17, 11, "}  Use ^[{ARROW KEYS^]} or ^[{MOUSE^]} to Move, ^[{ENTER^]} to Select ", run.DoorTextMode != 0);
  else
    RenderAt(run.pc, 17, 17, "}  Use ^[{ARROW KEYS^]} to Move, ^[{ENTER^]} to Select ", run.DoorTextMode != 0);
}

// Goes through every section of the door in TARNVIK.DAT, one setting after
// another, building the door's new text.
void EditDoorSettings(Run& run, int door) {
  Console& con = run.pc.con;
  if (door < 1 || door > run.cfg.doorCount) return;  // a cell without a door
  // Values come from the door's text as saved, not from what is being built.
  const std::string saved = run.cfg.doorTexts[door];
  DoorSectionReader reader(OpenDoorFile(run), run.cfg.doorNames[door]);
  std::string header;
  while (reader.NextSection(header)) {
    std::string text = header + "\r\n";
    DoorSetting s;
    while (reader.NextSetting(s)) {
      std::string value = s.defaultValue;
      LookUpDoorValue(run, saved, s.key, value);
      ApplyDoorValueCase(s.key, value);

      con.SetColour(run.pc.ColorMode ? kLightCyan : kWhite, kBlack);
      ClearDoorMessages(run);
      RenderAt(run.pc, kMessageTop, 5, s.description, run.DoorTextMode != 0);

      con.SetColour(kWhite, kBlack);
      con.Locate(kButtonRow, 4);
      con.Write(std::string(73, ' '));
      con.Locate(kButtonRow, 4, 1);
      con.SetColour(run.pc.ColorMode ? kLightGreen : kWhite, kBlack);
      con.Write("> ");
      con.SetColour(kWhite, kBlack);

      // Whatever the editor leaves is taken, after Escape or a refusal too.
      // A limit above 71 lets the value run past column 76 onto the frame;
      // what it covered there is put back after the edit.
      const Console before = con;
      LineEditOptions options;
      options.maxLength = DoorInputLimit(s.description);
      options.overwrite = &run.OverwriteMode;
      EditLineInPlace(run.pc, run.sound.tones, options, value);
      PutBackOutsideField(con, before, kButtonRow, 4, kInputLast);
      con.SetCursorVisible(false);
      text += s.key + value + "\r\n";
    }
    run.cfg.doorTexts[door] = text;
  }
}

}  // namespace

int DoorCellRow(int cell) { return CellRow(cell); }
int DoorCellCol(int cell) { return CellCol(cell); }

int DoorFocusFromCell(int focus, int scan) {
  switch (scan) {
    case kScanDown:
      if (focus == kCells) return kNextPage;
      focus += 4;
      return focus > kCells ? focus - kCells + 1 : focus;  // 21, 22, 23 -> 2, 3, 4
    case kScanUp:
      if (focus >= 2 && focus <= 4) return focus + 15;  // bottom of the column before
      focus -= 4;
      return focus <= 0 ? kNextPage : focus;
    case kScanRight: return focus + 1 > kDone ? 1 : focus + 1;
    case kScanLeft: return focus - 1 < 1 ? kDone : focus - 1;
    default: return focus;
  }
}

int DoorFocusFromNextPage(int focus, int scan) {
  if (scan == kScanUp || scan == kScanLeft) return kCells;
  if (scan == kScanDown || scan == kScanRight) return kDone;
  return focus;
}

int DoorFocusFromDone(int focus, int scan, int doorCount) {
  if (scan == kScanUp) return kCells;
  if (scan == kScanRight || scan == kScanDown) return 1;
  if (scan == kScanLeft) return doorCount > kCells ? kNextPage : 1;
  return focus;
}

void ClearDoorMessages(Run& run) {
  for (int row = kMessageTop; row <= kMessageBottom; ++row) {
    run.pc.con.Locate(row, 4);
    run.pc.con.Write(std::string(73, ' '));
  }
}

void DrawDoorPage(Run& run) {
  if (run.pc.MousePresent) HideMouse(run.pc);
  run.pc.con.SetColour(run.pc.ColorMode ? kYellow : kWhite, kBlack);
  for (int k = 1; k <= kCells; ++k) {
    run.pc.con.Locate(DoorCellRow(k), DoorCellCol(k));
    WriteName(run, CellName(run, run.DoorPageBase + k));
  }
  // Hidden only while drawing; the hide counter stays balanced.
  if (run.pc.MousePresent) ShowMouse(run.pc);
}

void PlaceDoorCursor(Run& run) {
  int k = run.FocusField - run.DoorPageBase;
  if (k >= 1 && k <= kCells) run.pc.con.Locate(DoorCellRow(k), DoorCellCol(k));
}

bool DoorHoverTest(Run& run) {
  const bool nextPage = run.cfg.doorCount > kCells;
  return HoverToFocus(run, std::span(kRegions).first(nextPage ? kCells + 2 : kCells + 1));
}

bool DoorCell(Run& run) {
  Console& con = run.pc.con;
  run.DoorTextMode = 1;
  if (run.pc.ColorMode)
    SetEditColour(run.pc);
  else
    con.SetColour(kBlack, kWhite);
  if (run.PickedDoor != 0) run.DoorPageBase = 0;

  if (run.pc.MousePresent) HideMouse(run.pc);
  WriteName(run, CellName(run, run.DoorPageBase + run.FocusField));
  con.Put(13);
  if (run.pc.MousePresent) ShowMouse(run.pc);

  if (run.PickedDoor != 0) {
    run.FocusField = run.PickedDoor;
    PlaceDoorCursor(run);
  } else {
    Choice c = WaitForChoice(run);
    // Chosen: Enter or a button on a cell, also one the pointer just moved to.
    bool chosen = (c.Activates() || (c.moved && c.button)) && run.FocusField >= 1 && run.FocusField <= kCells;
    if (!chosen) {
      if (!c.moved && c.scan) {
        run.FocusField = DoorFocusFromCell(run.FocusField, c.scan);
        if (run.pc.MousePresent) MoveMouse(run.pc, 24, 40);
      }
      DrawDoorPage(run);
      return true;
    }
    // The pointer may have moved the focus as the button went down: the
    // door under it is the one chosen.
    if (c.button) WaitButtonsUp(run);
  }

  if (run.pc.MousePresent) MoveMouse(run.pc, 24, 40);
  EditDoorSettings(run, run.DoorPageBase + run.FocusField);

  run.DoorTextMode = 0;
  ClearDoorMessages(run);
  con.Locate(kButtonRow, 4);
  bool saved = WriteConfig(run);
  DrawButtonRow(run);
  return saved;
}

namespace {

bool RunDoorMenu(Run& run) {
  Console& con = run.pc.con;
  con.SetColour(kYellow, kBlack);
  ReadDoorList(run);
  // A picked door is shown on its own page.
  if (run.PickedDoor >= 1 && run.PickedDoor <= run.cfg.doorCount)
    run.DoorPageBase = (run.PickedDoor - 1) / kCells * kCells;
  // The page kept from the last visit must still exist.
  if (run.DoorPageBase < 0 || run.DoorPageBase % kCells != 0 ||
      (run.DoorPageBase > 0 && run.DoorPageBase >= run.cfg.doorCount) || run.DoorPageBase + kCells > kMaxDoors)
    run.DoorPageBase = 0;

  DrawDoorScreen(run);
  DrawDoorPage(run);
  run.FocusField = 1;
  if (run.pc.MousePresent) {
    ShowMouse(run.pc);
    MoveMouse(run.pc, 24, 40);
  }
  if (run.PickedDoor != 0) {
    run.FocusField = run.PickedDoor;
    PlaceDoorCursor(run);
    return DoorCell(run);
  }

  for (;;) {
    if (run.cfg.doorCount <= kCells && run.FocusField == kNextPage) run.FocusField = kDone;

    if (run.FocusField == kNextPage) {
      run.DoorTextMode = 0;
      ClearDoorMessages(run);
      if (run.pc.MousePresent)
        RenderAt(run.pc, 17, 19, "}Hit ^[{ENTER^]} or ^[{CLICK MOUSE^]} for Next Page", run.DoorTextMode != 0);
      else
        RenderAt(run.pc, 17, 31, "}Hit ^[{ENTER^]} to Next Page", run.DoorTextMode != 0);
      RenderAt(run.pc, kButtonRow, 4, ButtonMarks(kSgrBlinkWhiteOnGreen, 13, Block()), run.DoorTextMode != 0);
      Choice c = WaitForChoice(run);
      RenderAt(run.pc, kButtonRow, 4, ButtonMarks(kSgrBlinkWhiteOnGreen, 13, " "), run.DoorTextMode != 0);
      ClearDoorMessages(run);
      if (c.Activates()) {
        run.DoorPageBase += kCells;
        if (run.DoorPageBase >= run.cfg.doorCount) run.DoorPageBase = 0;  // the pages cycle
        DrawDoorPage(run);
        run.FocusField = 1;
        if (c.button) WaitButtonsUp(run);
      } else if (!c.moved) {
        run.FocusField = DoorFocusFromNextPage(run.FocusField, c.scan);
      }
    }

    if (run.FocusField == kDone) {
      run.DoorTextMode = 0;
      ClearDoorMessages(run);
      if (run.pc.MousePresent)
        RenderAt(run.pc, 17, 24, "}Hit ^[{ENTER^]} or ^[{CLICK MOUSE^]} to Exit", run.DoorTextMode != 0);
      else
        RenderAt(run.pc, 17, 30, "}Hit ^[{ENTER^]} to Exit", run.DoorTextMode != 0);
      int from = run.cfg.doorCount > kCells ? 17 : 4;
      RenderAt(run.pc, kButtonRow, from, std::string(69 - from, ' ') + DoneMarksOn(), run.DoorTextMode != 0);
      Choice c = WaitForChoice(run);
      RenderAt(run.pc, kButtonRow, 69, DoneMarksOff(kSgrBlinkWhiteOnRed), run.DoorTextMode != 0);
      ClearDoorMessages(run);
      if (c.Activates()) {
        if (!run.sound.SoundOff) PlaySoundEffect(run.sound, 9);
        bool saved = WriteConfig(run);
        if (run.pc.MousePresent) HideMouse(run.pc);
        if (c.button) WaitButtonsUp(run);
        return saved;
      }
      if (!c.moved) run.FocusField = DoorFocusFromDone(run.FocusField, c.scan, run.cfg.doorCount);
    }

    ShowMovePrompt(run);
    if (run.FocusField >= 1 && run.FocusField <= kCells) {
      con.Locate(DoorCellRow(run.FocusField), DoorCellCol(run.FocusField));
      DoorCell(run);
    }
  }
}

}  // namespace

void DoorMenu(Run& run) { RunDoorMenu(run); }

void RunPickedDoor(Run& run) {
  Console& con = run.pc.con;
  // The keyboard alone drives this path.
  run.pc.MousePresent = false;
  con.SetColour(kWhite, kBlack);
  if (run.PickedDoor < 1 || run.PickedDoor > run.cfg.doorCount) {
    con.ClearText();
    std::string n = std::to_string(run.PickedDoor);
    std::string count = std::to_string(run.cfg.doorCount);
    RenderAt(run.pc, 12, 10,
             "^There is no door number {" + n + "^: TARNVIK.DAT lists {" + count + "^ door" +
                 (run.cfg.doorCount == 1 ? "" : "s") + ".", run.DoorTextMode != 0);
    RenderAt(run.pc, 14, 10, "}Nothing was changed.", run.DoorTextMode != 0);
    con.SetColour(kWhite, kBlack);
    con.Locate(17, 1);
    Pause(run.pc, 3);
    EndProgram(1);
  }
  ReadConfig(run);
  bool saved = RunDoorMenu(run);
  run.PickedDoor = 0;
  if (!saved) {
    // The save has said why below; nothing is claimed as done.
    RenderAt(run.pc, 17, 10, "^The door's settings were not saved: TARNVIK.INI is unchanged.", run.DoorTextMode != 0);
    con.SetColour(kWhite, kBlack);
    con.Locate(18, 1);
    Pause(run.pc, 3);
    EndProgram(1);
  }
  con.SetColour(kWhite, kBlack);
  con.ClearText();
  con.Locate(13, 19);
  PlaySoundEffect(run.sound, 5);
  RenderColorText(run.pc, "`The Installation of this Door is Complete!", 0, 0, run.DoorTextMode != 0);
  con.Locate(17, 1);
  Pause(run.pc, 3);
  EndProgram(0);
}

}  // namespace tarn
