#pragma once
// Keyboard and mouse polling, the mouse driver's operations, the edit colour,
// pauses and the quick exit, over the PC's host.
#include <cstdint>

namespace tarn {

struct Pc;

struct InputEvent {
  int ascii = 0;
  int scan = 0;
  int left = 0, middle = 0, right = 0;  // press counts since the last poll
};

struct MouseState {
  int row = 1, col = 1;
  int left = 0, middle = 0, right = 0;  // -1 down, 0 up
};

// Never waits. A key: ascii and scan, the counts keep the caller's values.
// No key: ascii = scan = 0 and the press counts (0 without a mouse).
void PollInput(Pc& pc, InputEvent& ev, bool mousePresent);
InputEvent PollInput(Pc& pc);  // convenience: fresh event, pc.MousePresent

// One poll of a screen field's loop: Escape leaves the program there and then.
InputEvent PollFieldInput(Pc& pc);

// While a mouse button is held a field steps no faster than this, by the
// host clock.
constexpr double kHoldRepeatSeconds = 0.13;
void HoldRepeatPause(Pc& pc);

void ReadMousePosition(Pc& pc, MouseState& ms);
void ReadMouseButtons(Pc& pc, MouseState& ms);
// Until no mouse button is down (at once without a mouse): a press acts
// once, and the next wait must not take it again.
void WaitButtonsUp(Pc& pc);
int InitMouse(Pc& pc);
void ShowMouse(Pc& pc);
void HideMouse(Pc& pc);
void MoveMouse(Pc& pc, int row, int col);

void SetEditColour(Pc& pc);
[[noreturn]] void QuickExit(Pc& pc);

// Waits up to `seconds`; a key going down ends it and stays in the buffer.
void Pause(Pc& pc, double seconds);

// Ends the program (the exception main catches).
[[noreturn]] void EndProgram(int status = 0);

// Runs the once-per-second status line when its clock is on and due. Called
// between operations: by every poll and pause.
void ServiceClock(Pc& pc);

}  // namespace tarn
