/*
 * Polls the keyboard and mouse through the host, and holds the waits and the ways out of the
 * program. Each poll first gives the status line its turn, then takes at most one key, and asks
 * for mouse presses only when no key was there. The waits loop over the host's Idle until a time,
 * a key or the button state ends them. Leaving is an exception thrown in EndProgram, so it unwinds
 * through the callers.
 */
#include "pc/input.h"

#include "console/colours.h"
#include "host/keys.h"
#include "pc/pc.h"
#include "pc/screen_fx.h"

namespace tarn {

void ServiceClock(Pc& pc) {
  if (!pc.statusClockOn) return;
  double now = pc.host.Now();
  if (now >= pc.nextStatusTick) {
    UpdateStatusLine(pc);
    // The bar changes as the wall clock's second does, not a fraction after.
    pc.nextStatusTick = pc.host.NextWallSecond();
  }
  // Asked for on every call while the clock is on, so that an idle wait ends in time for the next
  // bar.
  pc.host.WakeBy(pc.nextStatusTick);
}

void PollInput(Pc& pc, InputEvent& ev, bool mousePresent) {
  ServiceClock(pc);
  if (auto k = pc.host.ReadKey()) {
    ev.ascii = k->ascii;
    ev.scan = k->scan;
    return;
  }
  ev.ascii = 0;
  ev.scan = 0;
  if (!mousePresent) {
    ev.left = ev.middle = ev.right = 0;
  } else {
    // The host's button numbers run left 0, right 1, middle 2, not in the order of the fields.
    ev.left = pc.host.MousePresses(0);
    ev.middle = pc.host.MousePresses(2);
    ev.right = pc.host.MousePresses(1);
  }
}

InputEvent PollInput(Pc& pc) {
  InputEvent ev;
  PollInput(pc, ev, pc.MousePresent);
  return ev;
}

InputEvent PollFieldInput(Pc& pc) {
  InputEvent ev = PollInput(pc);
  if (ev.scan == kScanEsc) QuickExit(pc);
  return ev;
}

void HoldRepeatPause(Pc& pc) {
  double start = pc.host.Now();
  while (pc.host.Now() - start <= kHoldRepeatSeconds) {
    // The loop still runs when exactly kHoldRepeatSeconds have passed; the extra millisecond puts
    // the wake beyond that point.
    pc.host.WakeBy(start + kHoldRepeatSeconds + 0.001);
    pc.host.Idle();
  }
}

void ReadMousePosition(Pc& pc, MouseState& ms) {
  int x = 0, y = 0;
  pc.host.MousePixel(&x, &y);
  // Pixels count from 0 and cells from 1, eight pixels to a cell: x = 347 gives 43 + 1 = column
  // 44.
  ms.row = y / 8 + 1;
  ms.col = x / 8 + 1;
}

void ReadMouseButtons(Pc& pc, MouseState& ms) {
  int b = pc.host.MouseButtons();
  ms.left = (b & 1) ? -1 : 0;
  ms.right = (b & 2) ? -1 : 0;
  ms.middle = (b & 4) ? -1 : 0;
}

void WaitButtonsUp(Pc& pc) {
  if (!pc.MousePresent) return;
  for (MouseState ms;;) {
    ReadMouseButtons(pc, ms);
    if (!ms.left && !ms.middle && !ms.right) return;
    pc.host.Idle();
  }
}

int InitMouse(Pc& pc) { return pc.host.MouseReset(); }
void ShowMouse(Pc& pc) { pc.host.MouseShow(); }
void HideMouse(Pc& pc) { pc.host.MouseHide(); }
// Aims inside the cell, so ReadMousePosition gives the same cell back: column 44 becomes pixel
// 347.
void MoveMouse(Pc& pc, int row, int col) { pc.host.MouseMoveTo(col * 8 - 5, row * 8 - 5); }

void SetEditColour(Pc& pc) {
  if (pc.ColorMode)
    pc.con.SetColour(kYellow, kRed);
  else
    pc.con.SetColour(kWhite, kBlack);
}

void EndProgram(int status) { throw ProgramExit{status}; }

void QuickExit(Pc& pc) {
  pc.con.SetColour(kYellow, kBlack);
  pc.con.ClearText();
  pc.con.SetColour(kWhite, kBlue);
  pc.con.Write("  ESC Key Pressed - Quick Exit To DOS!  \r");
  pc.con.Write("\r");
  EndProgram(0);
}

void Pause(Pc& pc, double seconds) {
  double end = pc.host.Now() + seconds;
  while (pc.host.Now() < end && !pc.host.KeyWaiting()) {
    // Keeps the bar's seconds running through a long pause.
    ServiceClock(pc);
    pc.host.WakeBy(end);
    pc.host.Idle();
  }
}

}  // namespace tarn
