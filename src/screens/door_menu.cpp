#include "screens/door_menu.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "config/config_file.h"
#include "config/door_file.h"
#include "config/file_message.h"
#include "edit/line_editor.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/render.h"
#include "screens/field_kit.h"
#include "session/session.h"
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

Choice WaitForChoice(DoorPager& pager) {
  for (;;) {
    // The pointer first: a key is not taken by a cell the pointer leaves.
    if (pager.pc.MousePresent && DoorHoverTest(pager.pc, pager.FocusField, pager.cfg.doorCount)) {
      Choice moved;
      moved.moved = true;
      return moved;
    }
    InputEvent ev;
    PollInput(pager.pc, ev, pager.pc.MousePresent);
    if (ev.scan == kScanEsc) QuickExit(pager.pc);
    Choice c;
    if (ev.ascii == 13) ev.scan = kScanEnter;
    if (LeavesField(ev.scan)) c.scan = ev.scan;
    if (pager.pc.MousePresent) {
      c.moved = DoorHoverTest(pager.pc, pager.FocusField, pager.cfg.doorCount);
      c.button = ButtonHeld(pager.pc);
    }
    if (c.scan || c.button || c.moved) return c;
  }
}

// The doorNames entry of a door, 17 spaces outside the table.
std::string CellName(const SetupConfig& cfg, int door) {
  if (door < 1 || door > kMaxDoors) return std::string(kDoorNameWidth, ' ');
  const std::string& n = cfg.doorNames[door];
  return n.empty() ? std::string(kDoorNameWidth, ' ') : n;
}

// Names are shown as written: they are not markup, and an underscore must
// not break the grid while a cell is served.
void WriteName(Pc& pc, const std::string& name) {
  int row = pc.con.Row(), col = pc.con.Col();
  int n = pc.con.PutGlyphs(row, col, name);
  pc.con.Locate(row, std::min(col + n, kCols));
}

void DrawButtonRow(DoorPager& pager) {
  if (pager.cfg.doorCount > kCells)
    RenderAt(pager.pc, kButtonRow, 4,
             std::string(kSgrAddWhiteOnGreen) + "  Next Page  " + std::string(kSgrReset) + std::string(52, ' ') +
                 std::string(kSgrAddWhiteOnRed) + "  Done  ");
  else
    RenderAt(pager.pc, kButtonRow, 4, std::string(65, ' ') + std::string(kSgrAddWhiteOnRed) + "  Done  ");
}

void DrawDoorScreen(DoorPager& pager) {
  if (pager.pc.MousePresent) HideMouse(pager.pc);
  pager.pc.con.ClearText();
  pager.pc.con.SetCursorVisible(false);
  pager.pc.con.Locate(1, 1);
  RenderColorText(pager.pc, ArtData("doors"), 0, 0);
  DrawButtonRow(pager);
}

void ShowMovePrompt(DoorPager& pager) {
  if (pager.pc.MousePresent)
    RenderAt(pager.pc, 17, 11, "}  Use ^[{ARROW KEYS^]} or ^[{MOUSE^]} to Move, ^[{ENTER^]} to Select ", pager.DoorTextMode);
  else
    RenderAt(pager.pc, 17, 17, "}  Use ^[{ARROW KEYS^]} to Move, ^[{ENTER^]} to Select ", pager.DoorTextMode);
}

// Goes through every section of the door in TARNVIK.DAT, one setting after
// another, building the door's new text.
void EditDoorSettings(DoorPager& pager, int door) {
  Console& con = pager.pc.con;
  if (door < 1 || door > pager.cfg.doorCount) return;  // a cell without a door
  // Values come from the door's text as saved, not from what is being built.
  const std::string saved = pager.cfg.doorTexts[door];
  ConfigDocument& doc = pager.session.config;
  doc.readFault.clear();
  DoorSectionReader reader(OpenDoorFile(doc), pager.cfg.doorNames[door]);
  std::string header;
  while (reader.NextSection(header)) {
    std::string text = header + "\r\n";
    DoorSetting s;
    while (reader.NextSetting(s)) {
      std::string value = s.defaultValue;
      LookUpDoorValue(pager.session.config, saved, s.key, value);
      ApplyDoorValueCase(s.key, value);

      con.SetColour(pager.pc.ColorMode ? kLightCyan : kWhite, kBlack);
      ClearDoorMessages(pager.pc);
      RenderAt(pager.pc, kMessageTop, 5, s.description, pager.DoorTextMode);

      con.SetColour(kWhite, kBlack);
      con.Locate(kButtonRow, 4);
      con.Write(std::string(73, ' '));
      con.Locate(kButtonRow, 4, 1);
      con.SetColour(pager.pc.ColorMode ? kLightGreen : kWhite, kBlack);
      con.Write("> ");
      con.SetColour(kWhite, kBlack);

      // Whatever the editor leaves is taken, after Escape or a refusal too.
      // A limit above 71 lets the value run past column 76 onto the frame;
      // what it covered there is put back after the edit.
      const Console before = con;
      LineEditOptions options;
      options.maxLength = DoorInputLimit(s.description);
      options.overwrite = &pager.session.OverwriteMode;
      EditLineInPlace(pager.pc, pager.session.sound.tones, options, value);
      PutBackOutsideField(con, before, kButtonRow, 4, kInputLast);
      con.SetCursorVisible(false);
      text += s.key + value + "\r\n";
    }
    pager.cfg.doorTexts[door] = text;
  }
  // Settings cut short by a read fault would drop the rest of the door's
  // lines: its text stays as it was, and the sysop is told.
  if (!doc.readFault.empty()) {
    pager.cfg.doorTexts[door] = saved;
    ClearDoorMessages(pager.pc);
    HoldFileMessage(pager.pc, pager.session.sound, doc.readFault + ". The door's settings are unchanged.");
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

void ClearDoorMessages(Pc& pc) {
  for (int row = kMessageTop; row <= kMessageBottom; ++row) {
    pc.con.Locate(row, 4);
    pc.con.Write(std::string(73, ' '));
  }
}

void DrawDoorPage(DoorPager& pager) {
  if (pager.pc.MousePresent) HideMouse(pager.pc);
  pager.pc.con.SetColour(pager.pc.ColorMode ? kYellow : kWhite, kBlack);
  for (int k = 1; k <= kCells; ++k) {
    pager.pc.con.Locate(DoorCellRow(k), DoorCellCol(k));
    WriteName(pager.pc, CellName(pager.cfg, pager.session.DoorPageBase + k));
  }
  // Hidden only while drawing; the hide counter stays balanced.
  if (pager.pc.MousePresent) ShowMouse(pager.pc);
}

void PlaceDoorCursor(DoorPager& pager) {
  int k = pager.FocusField - pager.session.DoorPageBase;
  if (k >= 1 && k <= kCells) pager.pc.con.Locate(DoorCellRow(k), DoorCellCol(k));
}

bool DoorHoverTest(Pc& pc, int& focus, int doorCount) {
  const bool nextPage = doorCount > kCells;
  return HoverToFocus(pc, focus, std::span(kRegions).first(nextPage ? kCells + 2 : kCells + 1));
}

bool DoorCell(DoorPager& pager) {
  Console& con = pager.pc.con;
  pager.DoorTextMode = true;
  if (pager.pc.ColorMode)
    SetEditColour(pager.pc);
  else
    con.SetColour(kBlack, kWhite);
  if (pager.session.PickedDoor != 0) pager.session.DoorPageBase = 0;

  if (pager.pc.MousePresent) HideMouse(pager.pc);
  WriteName(pager.pc, CellName(pager.cfg, pager.session.DoorPageBase + pager.FocusField));
  con.Put(13);
  if (pager.pc.MousePresent) ShowMouse(pager.pc);

  if (pager.session.PickedDoor != 0) {
    pager.FocusField = pager.session.PickedDoor;
    PlaceDoorCursor(pager);
  } else {
    Choice c = WaitForChoice(pager);
    // Chosen: Enter or a button on a cell, also one the pointer just moved to.
    bool chosen = (c.Activates() || (c.moved && c.button)) && pager.FocusField >= 1 && pager.FocusField <= kCells;
    if (!chosen) {
      if (!c.moved && c.scan) {
        pager.FocusField = DoorFocusFromCell(pager.FocusField, c.scan);
        if (pager.pc.MousePresent) MoveMouse(pager.pc, 24, 40);
      }
      DrawDoorPage(pager);
      return true;
    }
    // The pointer may have moved the focus as the button went down: the
    // door under it is the one chosen.
    if (c.button) WaitButtonsUp(pager.pc);
  }

  if (pager.pc.MousePresent) MoveMouse(pager.pc, 24, 40);
  EditDoorSettings(pager, pager.session.DoorPageBase + pager.FocusField);

  pager.DoorTextMode = false;
  ClearDoorMessages(pager.pc);
  con.Locate(kButtonRow, 4);
  pager.save = WriteConfig(pager.session.config);
  bool saved = ShowSaveResult(pager.pc, pager.session.sound, pager.save);
  DrawButtonRow(pager);
  return saved;
}

namespace {

// The pager drawn on the page of the picked door, else the page kept from
// the last visit when it still exists, else the first; the focus on cell 1.
void OpenDoorPager(DoorPager& pager) {
  pager.pc.con.SetColour(kYellow, kBlack);
  // The list read at start-up goes on where the file cannot be read now.
  if (Status doors = ReadDoorList(pager.session.config); !doors)
    ShowFileMessage(pager.pc, pager.session.sound, doors.error().reason, pager.session.config.ProgramDir + "TARNVIK.DAT");
  int& base = pager.session.DoorPageBase;
  if (pager.session.PickedDoor >= 1 && pager.session.PickedDoor <= pager.cfg.doorCount)
    base = (pager.session.PickedDoor - 1) / kCells * kCells;
  if (base < 0 || base % kCells != 0 || (base > 0 && base >= pager.cfg.doorCount) || base + kCells > kMaxDoors)
    base = 0;

  DrawDoorScreen(pager);
  DrawDoorPage(pager);
  pager.FocusField = 1;
  if (pager.pc.MousePresent) {
    ShowMouse(pager.pc);
    MoveMouse(pager.pc, 24, 40);
  }
}

// A prompt on row 17, from its column: the one naming the click where there
// is a mouse, else the one naming the key alone.
struct ButtonPrompt {
  int col;
  std::string_view text;
};

void ShowButtonPrompt(DoorPager& pager, ButtonPrompt withMouse, ButtonPrompt keysOnly) {
  pager.DoorTextMode = false;
  ClearDoorMessages(pager.pc);
  const ButtonPrompt& p = pager.pc.MousePresent ? withMouse : keysOnly;
  RenderAt(pager.pc, 17, p.col, p.text);
}

// Next Page focused: Enter or a click turns the page (after the last, the
// first again); a key moves the focus on.
void NextPageButton(DoorPager& pager) {
  ShowButtonPrompt(pager, {19, "}Hit ^[{ENTER^]} or ^[{CLICK MOUSE^]} for Next Page"},
                   {31, "}Hit ^[{ENTER^]} to Next Page"});
  RenderAt(pager.pc, kButtonRow, 4, ButtonMarks(kSgrBlinkWhiteOnGreen, 13, Block()));
  Choice c = WaitForChoice(pager);
  RenderAt(pager.pc, kButtonRow, 4, ButtonMarks(kSgrBlinkWhiteOnGreen, 13, " "));
  ClearDoorMessages(pager.pc);
  if (c.Activates()) {
    pager.session.DoorPageBase += kCells;
    if (pager.session.DoorPageBase >= pager.cfg.doorCount) pager.session.DoorPageBase = 0;
    DrawDoorPage(pager);
    pager.FocusField = 1;
    if (c.button) WaitButtonsUp(pager.pc);
  } else if (!c.moved) {
    pager.FocusField = DoorFocusFromNextPage(pager.FocusField, c.scan);
  }
}

// What Done came to: saved (the pager ends), not saved (the pager stays with
// the doors' edits, for Done again or a deliberate Escape), or the focus
// moved on.
enum class DoneResult { Saved, NotSaved, Moved };

DoneResult DoneButton(DoorPager& pager) {
  ShowButtonPrompt(pager, {24, "}Hit ^[{ENTER^]} or ^[{CLICK MOUSE^]} to Exit"}, {30, "}Hit ^[{ENTER^]} to Exit"});
  int from = pager.cfg.doorCount > kCells ? 17 : 4;
  RenderAt(pager.pc, kButtonRow, from, std::string(69 - from, ' ') + DoneMarksOn());
  Choice c = WaitForChoice(pager);
  RenderAt(pager.pc, kButtonRow, 69, DoneMarksOff(kSgrBlinkWhiteOnRed));
  ClearDoorMessages(pager.pc);
  if (!c.Activates()) {
    if (!c.moved) pager.FocusField = DoorFocusFromDone(pager.FocusField, c.scan, pager.cfg.doorCount);
    return DoneResult::Moved;
  }
  if (!pager.session.sound.SoundOff) PlaySoundEffect(pager.session.sound, 9);
  pager.save = WriteConfig(pager.session.config);
  bool saved = ShowSaveResult(pager.pc, pager.session.sound, pager.save);
  if (c.button) WaitButtonsUp(pager.pc);
  if (!saved) return DoneResult::NotSaved;
  if (pager.pc.MousePresent) HideMouse(pager.pc);
  return DoneResult::Saved;
}

bool RunDoorMenu(DoorPager& pager) {
  OpenDoorPager(pager);
  if (pager.session.PickedDoor != 0) {
    pager.FocusField = pager.session.PickedDoor;
    PlaceDoorCursor(pager);
    return DoorCell(pager);
  }
  for (;;) {
    if (pager.cfg.doorCount <= kCells && pager.FocusField == kNextPage) pager.FocusField = kDone;
    if (pager.FocusField == kNextPage) NextPageButton(pager);
    if (pager.FocusField == kDone) {
      DoneResult done = DoneButton(pager);
      if (done == DoneResult::Saved) return true;
      if (done == DoneResult::NotSaved) continue;
    }
    ShowMovePrompt(pager);
    if (pager.FocusField >= 1 && pager.FocusField <= kCells) {
      pager.pc.con.Locate(DoorCellRow(pager.FocusField), DoorCellCol(pager.FocusField));
      DoorCell(pager);
    }
  }
}

}  // namespace

DoorPager::DoorPager(Session& s) : session(s), pc(s.pc), cfg(s.config.cfg) {}

void DoorMenu(Session& session) {
  DoorPager pager(session);
  RunDoorMenu(pager);
}

void RunPickedDoor(Session& session) {
  DoorPager pager(session);
  Console& con = pager.pc.con;
  // The keyboard alone drives this path.
  pager.pc.MousePresent = false;
  con.SetColour(kWhite, kBlack);
  if (pager.session.PickedDoor < 1 || pager.session.PickedDoor > pager.cfg.doorCount) {
    con.ClearText();
    std::string n = std::to_string(pager.session.PickedDoor);
    std::string count = std::to_string(pager.cfg.doorCount);
    RenderAt(pager.pc, 12, 10,
             "^There is no door number {" + n + "^: TARNVIK.DAT lists {" + count + "^ door" +
                 (pager.cfg.doorCount == 1 ? "" : "s") + ".");
    RenderAt(pager.pc, 14, 10, "}Nothing was changed.");
    con.SetColour(kWhite, kBlack);
    con.Locate(17, 1);
    Pause(pager.pc, 3);
    EndProgram(1);
  }
  ShowReadResult(pager.pc, pager.session.sound, ReadConfig(pager.session.config));
  bool saved = RunDoorMenu(pager);
  pager.session.PickedDoor = 0;
  if (!saved) {
    // The save has said why below; nothing is claimed as done.
    RenderAt(pager.pc, 17, 10, "^The door's settings were not saved: TARNVIK.INI is unchanged.");
    con.SetColour(kWhite, kBlack);
    con.Locate(18, 1);
    Pause(pager.pc, 3);
    EndProgram(1);
  }
  con.SetColour(kWhite, kBlack);
  con.ClearText();
  con.Locate(13, 19);
  PlaySoundEffect(pager.session.sound, 5);
  RenderColorText(pager.pc, "`The Installation of this Door is Complete!", 0, 0);
  con.Locate(17, 1);
  Pause(pager.pc, 3);
  EndProgram(0);
}

}  // namespace tarn
