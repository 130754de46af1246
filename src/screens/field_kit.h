#pragma once
// What the settings screens and the main menu share: pointer regions that
// take the focus (also before a field takes a key), the keys that leave a
// field, a held button, the Done button's marks, the art put back after an
// edit, the field colour and the block glyph.
#include <span>
#include <string>
#include <string_view>

#include "console/colours.h"

namespace tarn {

class Console;
struct InputEvent;
struct MouseState;
struct Pc;

// A run of pointer cells on one row that names a field (or menu item).
struct HitRegion {
  int field, row, first, last;
};

// The region under (row, col), or nullptr.
const HitRegion* RegionAt(std::span<const HitRegion> regions, int row, int col);

// Hover-to-focus: the pointer resting on another field's region moves the
// screen's focus there. Returns whether it moved; always false without a mouse.
bool HoverToFocus(Pc& pc, int& focus, std::span<const HitRegion> regions);

// One pass of a field's wait, the pointer first so a key is not taken by a
// field it leaves at once: true when the pointer moved the focus (ev then
// empty); otherwise ev is the key polled (Escape ends the program there).
bool HoverElsePoll(Pc& pc, int& focus, std::span<const HitRegion> regions, InputEvent& ev);

// Enter and the four arrows end a field.
bool LeavesField(int scan);
// Enter, Up and Down: the keys that leave a field where Left and Right do not.
bool LeavesColumnField(int scan);

// Any mouse button down; false without a mouse. The second form also hands
// back which buttons.
bool ButtonHeld(Pc& pc);
bool ButtonHeld(Pc& pc, MouseState& ms);

// Marks on the first and last cells of a button `width` cells wide: the
// look, the mark, a move past the label, the mark again, then a reset.
std::string ButtonMarks(std::string_view look, int width, std::string_view mark);
// The Done button's blinking blocks (or another mark), and their removal: red
// spaces in the given look.
std::string DoneMarksOn(std::string_view mark = {});
std::string DoneMarksOff(std::string_view look = kSgrGreyOnRed);

// After an edit: every cell outside the field (row, first..last) that the
// edit changed is put back as `before` had it, so a value longer than its
// field cannot leave the art around it broken.
void PutBackOutsideField(Console& con, const Console& before, int row, int first, int last);

// Values in their fields: blue on grey, black on grey without colour.
void SetFieldColour(Pc& pc);

// The full block, CP437 219.
std::string Block();

}  // namespace tarn
