#include "pc/input.h"

#include "app/run.h"
#include "console/colours.h"
#include "host/keys.h"
#include "pc/screen_fx.h"

namespace tarn {

void ServiceClock(Run& run) {
  if (!run.statusClockOn) return;
  double now = run.host.Now();
  if (now >= run.nextStatusTick) {
    UpdateStatusLine(run);
    // The bar changes as the wall clock's second does, not a fraction after.
    run.nextStatusTick = run.host.NextWallSecond();
  }
  run.host.WakeBy(run.nextStatusTick);
}

void PollInput(Run& run, InputEvent& ev, int mousePresent) {
  ServiceClock(run);
  if (auto k = run.host.ReadKey()) {
    ev.ascii = k->ascii;
    ev.scan = k->scan;
    return;
  }
  ev.ascii = 0;
  ev.scan = 0;
  if (mousePresent == 0) {
    ev.left = ev.middle = ev.right = 0;
  } else {
    ev.left = run.host.MousePresses(0);
    ev.middle = run.host.MousePresses(2);
    ev.right = run.host.MousePresses(1);
  }
}

InputEvent PollInput(Run& run) {
  InputEvent ev;
  PollInput(run, ev, run.MousePresent);
  return ev;
}

InputEvent PollFieldInput(Run& run) {
  InputEvent ev = PollInput(run);
  run.LastKey = ev.scan;
  if (ev.scan == kScanEsc) QuickExit(run);
  return ev;
}

void HoldRepeatPause(Run& run) {
  double start = run.host.Now();
  while (run.host.Now() - start <= kHoldRepeatSeconds) {
    run.host.WakeBy(start + kHoldRepeatSeconds + 0.001);
    run.host.Idle();
  }
}

void ReadMousePosition(Run& run, MouseState& ms) {
  int x = 0, y = 0;
  run.host.MousePixel(&x, &y);
  ms.row = y / 8 + 1;
  ms.col = x / 8 + 1;
}

void ReadMouseButtons(Run& run, MouseState& ms) {
  int b = run.host.MouseButtons();
  ms.left = (b & 1) ? -1 : 0;
  ms.right = (b & 2) ? -1 : 0;
  ms.middle = (b & 4) ? -1 : 0;
}

int InitMouse(Run& run) { return run.host.MouseReset(); }
void ShowMouse(Run& run) { run.host.MouseShow(); }
void HideMouse(Run& run) { run.host.MouseHide(); }
void MoveMouse(Run& run, int row, int col) { run.host.MouseMoveTo(col * 8 - 5, row * 8 - 5); }

void SetEditColour(Run& run) {
  if (run.ColorMode == 1)
    run.con.SetColour(kYellow, kRed);
  else
    run.con.SetColour(kWhite, kBlack);
}

void EndProgram(int status) { throw ProgramExit{status}; }

void QuickExit(Run& run) {
  run.con.SetColour(kYellow, kBlack);
  run.con.ClearText();
  run.con.SetColour(kWhite, kBlue);
  run.con.Write("  ESC Key Pressed - Quick Exit To DOS!  \r");
  run.con.Write("\r");
  EndProgram(0);
}

void Pause(Run& run, double seconds) {
  double end = run.host.Now() + seconds;
  while (run.host.Now() < end && !run.host.KeyWaiting()) {
    ServiceClock(run);
    run.host.WakeBy(end);
    run.host.Idle();
  }
}

}  // namespace tarn
