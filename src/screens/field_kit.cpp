/*
 * Joins the mouse to keyboard focus for screens whose fields sit at fixed cells. A poll reads the
 * pointer, finds the region under it and writes the caller's focus variable, and a key is taken
 * only when that changed nothing. The rest draws button marks and restores cells after an edit;
 * nothing is kept here between calls.
 */
#include "screens/field_kit.h"

#include "console/cp437.h"
#include "host/keys.h"
#include "pc/input.h"
#include "pc/pc.h"

namespace tarn {

const HitRegion* RegionAt(std::span<const HitRegion> regions, int row, int col) {
  for (const HitRegion& r : regions)
    if (r.row == row && col >= r.first && col <= r.last) return &r;
  return nullptr;
}

bool HoverToFocus(Pc& pc, int& focus, std::span<const HitRegion> regions) {
  if (!pc.MousePresent) return false;
  MouseState ms;
  ReadMousePosition(pc, ms);
  const HitRegion* r = RegionAt(regions, ms.row, ms.col);
  // Resting on the field that already has the focus counts as no move, so a caller that redraws on
  // true does not redraw at every poll.
  if (r == nullptr || r->field == focus) return false;
  focus = r->field;
  return true;
}

bool HoverElsePoll(Pc& pc, int& focus, std::span<const HitRegion> regions, InputEvent& ev) {
  ev = InputEvent{};
  if (HoverToFocus(pc, focus, regions)) return true;
  ev = PollFieldInput(pc);
  return false;
}

bool LeavesField(int scan) {
  return LeavesColumnField(scan) || scan == kScanRight || scan == kScanLeft;
}

bool LeavesColumnField(int scan) { return scan == kScanDown || scan == kScanEnter || scan == kScanUp; }

bool ButtonHeld(Pc& pc, MouseState& ms) {
  ms = MouseState{};
  if (!pc.MousePresent) return false;
  ReadMouseButtons(pc, ms);
  return ms.left || ms.middle || ms.right;
}

bool ButtonHeld(Pc& pc) {
  MouseState ms;
  return ButtonHeld(pc, ms);
}

std::string ButtonMarks(std::string_view look, int width, std::string_view mark) {
  const std::string m(mark);
  // The cursor stands one cell past the first mark, so skipping width - 2 cells lands on the last
  // one: width 8 at column 38 marks 38, moves 6 and marks 45.
  return std::string(look) + m + "\x1b[" + std::to_string(width - 2) + "C" + m + std::string(kSgrReset);
}

std::string DoneMarksOn(std::string_view mark) {
  return ButtonMarks(kSgrBlinkWhiteOnRed, 8, mark.empty() ? Block() : std::string(mark));
}

std::string DoneMarksOff(std::string_view look) { return ButtonMarks(look, 8, " "); }

void PutBackOutsideField(Console& con, const Console& before, int row, int first, int last) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      if (r == row && c >= first && c <= last) continue;
      const Cell& was = before.At(r, c);
      if (con.At(r, c) != was) con.SetCell(r, c, was.ch, was.attr);
    }
}

void SetFieldColour(Pc& pc) { pc.con.SetColour(pc.ColorMode ? kBlue : kBlack, kLightGrey); }

std::string Block() { return std::string("█"_cp); }

}  // namespace tarn
