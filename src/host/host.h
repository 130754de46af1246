#pragma once
// The one small interface to "the PC": console, keyboard, mouse driver, clock,
// speaker, process. Two hosts realise it: TerminalHost (the real program) and
// ScriptedHost (tests, virtual time). Everything above it is the same code.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/cell_grid.h"
#include "console/console.h"

namespace tarn {

class DosFs;

struct PcKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- console -----------------------------------------------------------
  // The screen model. The host shows it (terminal) or lets tests read it.
  virtual Console& Screen() = 0;
  // A screen of the whole terminal's size, for a program that lays itself
  // out to any size (TVKLIST's viewer); null where the host has none. Once
  // asked for, it is what the host shows instead of the console, and its
  // size follows the terminal from the poll that noticed a change.
  virtual CellGrid* Window() { return nullptr; }

  // --- keyboard ----------------------------------------------------------
  // Takes one key out of the buffer, never waits for a key. When nothing is
  // waiting the host idles for one poll: the terminal flushes and sleeps in
  // poll(2) until input or the next thing due (WakeBy, its own blink and
  // Escape delay), the scripted host advances its virtual clock.
  virtual std::optional<PcKey> ReadKey() = 0;
  // A key waiting, without taking it out.
  virtual bool KeyWaiting() = 0;

  // --- mouse driver (640x200 pixel grid, 8x8 pixels per cell) -------------
  // Reset: number of buttons, 0 when there is no mouse. Pointer hidden after.
  virtual int MouseReset() = 0;
  // Presses of a button (0 left, 1 right, 2 middle) since the last request.
  virtual int MousePresses(int button) = 0;
  virtual void MousePixel(int* x, int* y) = 0;
  // Driver button bits: bit 0 left, bit 1 right, bit 2 middle.
  virtual int MouseButtons() = 0;
  virtual void MouseShow() = 0;
  virtual void MouseHide() = 0;
  virtual void MouseMoveTo(int x, int y) = 0;

  // --- clock ---------------------------------------------------------------
  // Monotonic seconds since the host started (virtual in tests).
  virtual double Now() = 0;
  // The calendar: today's date and time of day as local time.
  virtual std::tm LocalTime() = 0;
  // Wait a moment without input: one idle step (the same as an empty poll).
  virtual void Idle() = 0;
  // Something is due at host time `t` (a pause's end, the clock's next
  // second): the next idle step or empty poll may sleep until then, not
  // longer. Without a hint an idle step is short and an empty poll sleeps
  // until input or what the host itself has due (blink, Escape delay).
  virtual void WakeBy(double t) { (void)t; }
  // Host time at which the wall clock's next second begins.
  virtual double NextWallSecond() { return Now() + 1.0; }

  // --- sound -----------------------------------------------------------------
  // A tone of hz (0 = silence) starting at host time `start` for `seconds`.
  // The tone queue above the host decides the timing; the host only renders.
  virtual void Tone(double hz, double start, double seconds) = 0;
  // The console beep (the terminal bell).
  virtual void Bell() = 0;

  // --- files and process ------------------------------------------------------
  virtual DosFs& Files() = 0;
  virtual std::optional<std::string> GetEnv(const std::string& name) = 0;
  // Leave the full screen, run a program (no shell) and wait; then take the
  // screen back. Returns the exit status, or -1 when it could not be started.
  // env: NAME=VALUE settings added to the program's environment.
  virtual int RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) = 0;
  // Find a program on PATH, case-insensitively as DOS would. Empty if none.
  virtual std::string FindProgram(const std::string& name) = 0;
};

// "End the program": thrown from the deepest screen, caught in main (which
// restores the terminal) and by the test harness.
struct ProgramExit {
  int status = 0;
};

}  // namespace tarn
