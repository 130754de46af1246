#pragma once
// Keyboard and mouse polling, the mouse driver's operations, the edit colour,
// pauses and the quick exit, over the run's host.
#include <cstdint>

namespace tarn {

struct Run;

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
void PollInput(Run& run, InputEvent& ev, int mousePresent);
InputEvent PollInput(Run& run);  // convenience: fresh event, run.MousePresent

// One poll of a screen field's loop: the key becomes run.LastKey, and Escape
// leaves the program there and then.
InputEvent PollFieldInput(Run& run);

// While a mouse button is held a field steps no faster than this, by the
// host clock.
constexpr double kHoldRepeatSeconds = 0.13;
void HoldRepeatPause(Run& run);

void ReadMousePosition(Run& run, MouseState& ms);
void ReadMouseButtons(Run& run, MouseState& ms);
int InitMouse(Run& run);
void ShowMouse(Run& run);
void HideMouse(Run& run);
void MoveMouse(Run& run, int row, int col);

void SetEditColour(Run& run);
[[noreturn]] void QuickExit(Run& run);

// Waits up to `seconds`; a key going down ends it and stays in the buffer.
void Pause(Run& run, double seconds);

// Ends the program (the exception main catches).
[[noreturn]] void EndProgram(int status = 0);

// Runs the once-per-second status line when its clock is on and due. Called
// between operations: by every poll and pause.
void ServiceClock(Run& run);

}  // namespace tarn
