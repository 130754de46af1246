#pragma once
// The door settings pager: the doors of TARNVIK.DAT twenty to a page, and
// the settings of a chosen door one after another. Also the picked-door
// path of the command line (PICK=n).

#include "config/config_file.h"

namespace tarn {

struct Pc;
struct Session;
struct SetupConfig;

// The pager while it is open: the focused element and whether a cell is
// being served, which makes the renderer break door descriptions at "_".
// The page shown (DoorPageBase) outlives the visit, in the session.
struct DoorPager {
  explicit DoorPager(Session& s);
  DoorPager(const DoorPager&) = delete;
  DoorPager& operator=(const DoorPager&) = delete;

  Session& session;
  Pc& pc;
  SetupConfig& cfg;
  int FocusField = 1;
  bool DoorTextMode = false;
  ConfigSave save;  // what the last save (a door's settings, Done) came to
};

// Runs the pager until Done (or, with PickedDoor set, until that door's
// settings are done). Every chosen door and Done save the configuration.
void DoorMenu(Session& session);

// Serves the focused grid cell once: highlights it and either moves the
// focus or goes through the door's settings and saves. Returns false only
// when that save failed.
bool DoorCell(DoorPager& pager);

// Writes doorNames DoorPageBase + 1 to + 20 into the twenty cells.
void DrawDoorPage(DoorPager& pager);
// Blanks the message area (rows 15-19, columns 4-76) in the current colour.
void ClearDoorMessages(Pc& pc);
// For a picked door (FocusField holds its number): the cursor to its cell
// when the page shown holds it; otherwise the cursor stays.
void PlaceDoorCursor(DoorPager& pager);
// Moves focus to the element under the pointer (Next Page only when there
// are more than twenty doors); true when it moved.
bool DoorHoverTest(Pc& pc, int& focus, int doorCount);

// Focus after a key, from a grid cell (1-20), from Next Page (21) and from
// Done (22). Keys other than the four arrows leave the focus unchanged.
int DoorFocusFromCell(int focus, int scan);
int DoorFocusFromNextPage(int focus, int scan);
int DoorFocusFromDone(int focus, int scan, int doorCount);

// First row and column of grid cell 1-20.
int DoorCellRow(int cell);
int DoorCellCol(int cell);

// The picked-door path: no mouse, the configuration read, that door's
// settings at once, the closing message, and the end of the program. A
// number that names no door says so and ends without touching TARNVIK.INI.
[[noreturn]] void RunPickedDoor(Session& session);

}  // namespace tarn
