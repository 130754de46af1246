#pragma once
// The real program's host: the 80x25 console on a terminal, keys and mouse
// from it, the real clock; the sound and the DOS file services are the
// program's, handed in (TerminalParts), so a program without them links neither.
//
// What main must do:
//
//   int main(int argc, char** argv) {
//     // --help / --version first: they must not touch the terminal.
//     int status = 0;
//     try {
//       tarn::DosFs files(tarn::ProcessEnv, tarn::ProcessWorkingDir());
//       tarn::TerminalHost host({&files, OpenSound});  // takes the terminal (or throws, below)
//       tarn::Session session(host);
//       ... start-up ...
//     } catch (const tarn::ProgramExit& e) {
//       status = e.status;         // the host is gone by now: terminal restored
//     }
//     return status;
//   }
//
// - The constructor takes the terminal at once: raw mode, the alternate
//   screen, application keypad, standard error sent away (to /dev/null or the
//   file TARNVIK_LOG names). The terminal is /dev/tty, else (no controlling
//   terminal: su, setsid) standard input and output where both are one.
//   With no terminal or TERM=dumb it prints one line
//   saying so to standard error and throws ProgramExit{1}; whatever else
//   stops it part-way gives back exactly what it had taken.
// - The destructor gives everything back and then writes the last screen's
//   text to the normal screen, as a DOS program leaves its screen behind, so
//   "Missing file: ..." or the quick-exit line stays visible. The host must
//   therefore live inside the try block, so it is destroyed when ProgramExit
//   unwinds (or main returns).
// - Every other way out restores the terminal too: exit(), SIGTERM, SIGHUP,
//   SIGINT, SIGQUIT (restore, then die of the signal), crash signals
//   (restore, then the default action). Only one TerminalHost may exist.
//
// Settings (environment, see term/term_settings.h): TARNVIK_CHARSET=cp437 (raw CP437 bytes instead of
// UTF-8), TARNVIK_ESCDELAY (ms a lone Escape waits, default 100),
// TARNVIK_BLINK=off, TARNVIK_MOUSE=on|off (default: on where TERM speaks
// xterm mouse reporting), COLORTERM=truecolor|24bit (exact VGA colours),
// TARNVIK_LOG (file for standard error while the screen is up).
#include <termios.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "host/host.h"
#include "host/mouse_driver.h"
#include "term/key_decoder.h"
#include "term/term_output.h"
#include "term/term_settings.h"

namespace tarn {

class AudioOut;

// What a program lends its host. files: what Files() answers with, living
// longer than the host; without them Files() throws std::logic_error.
// openAudio: called once standard error is sent away (audio libraries like to
// talk) with the host's clock; without it the host is silent.
struct TerminalParts {
  DosFs* files = nullptr;
  std::function<std::unique_ptr<AudioOut>(std::function<double()> clock)> openAudio;
};

class TerminalHost : public Host {
 public:
  explicit TerminalHost(TerminalParts parts = {});
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Gives the terminal back now (the destructor does it too).
  void Shutdown();

  // For a pager such as TVKLIST: each notch of the mouse wheel arrives as
  // three Up or Down arrow keys (after MouseReset has turned reporting on).
  bool wheelAsArrowKeys = false;
  // --- Host ------------------------------------------------------------------
  Console& Screen() override { return console_; }
  CellGrid* Window() override;
  std::optional<PcKey> ReadKey() override;
  bool KeyWaiting() override;
  int MouseReset() override;
  int MousePresses(int button) override { return mouse_.Presses(button); }
  void MousePixel(int* x, int* y) override { mouse_.Pixel(x, y); }
  int MouseButtons() override {
    mouse_.Tick(Clock());
    return mouse_.Buttons();
  }
  void MouseShow() override { mouse_.Show(); }
  void MouseHide() override { mouse_.Hide(); }
  void MouseMoveTo(int x, int y) override { mouse_.MoveTo(x, y); }
  double Now() override;
  std::tm LocalTime() override;
  void Idle() override;
  void WakeBy(double t) override { wakeBy_ = std::min(wakeBy_, t); }
  double NextWallSecond() override;
  void Tone(double hz, double start, double seconds) override;
  void Bell() override;
  DosFs& Files() override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}) override;
  std::string FindProgram(const std::string& name) override;

 private:
  double Clock() const;  // monotonic seconds, no side effects
  std::string MouseOnBytes() const;
  void EnterFullScreen();
  void SendStderrAway();
  void LeaveFullScreen(bool drain);
  void QuerySize();
  void HandleSignals();
  void ReadInput();                  // what the terminal has, without waiting
  void DispatchEvents();             // decoded events to the keys and the mouse
  void Wait(double maxSeconds);      // poll(2) until input or the time is up
  [[noreturn]] void HangUp();        // the terminal is gone: end with status 129
  void WaitPoint(bool emptyPoll);    // flush if due, then sleep until the next thing due
  bool Dirty(double now);
  // What is shown (the window or the console) changed since the last flush.
  bool PictureChanged() const {
    return windowOn_ ? window_.Version() != flushedWindow_ : console_.Version() != flushedVersion_;
  }
  bool PointerBlockShown() const;
  void Flush(double now);
  void FlushWindow(double now);
  void FlushIfDue(double now);
  void Write(const std::string& bytes);

  TermSettings settings_;
  UniqueFd tty_;          // /dev/tty when it opens
  int in_ = -1, out_ = -1;  // the terminal: tty_, or standard input and output
  bool sharedFds_ = false;  // standard input and output: blocking, and no SIGWINCH
  termios saved_{};
  bool full_ = false;
  bool hungUp_ = false;  // nothing more is written to a terminal that went away
  double wakeBy_ = 1e300;  // the program's next due time (WakeBy), until the next sleep
  UniqueFd savedStderr_;  // the terminal's standard error while it is sent away
  double start_ = 0;

  Console console_;
  CellGrid window_;
  bool windowOn_ = false;  // the window is shown, not the console
  TermWriter writer_;
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  std::vector<TermEvent> events_;
  MouseDriver mouse_;
  bool mouseOn_ = false;  // reporting asked of the terminal (after MouseReset)

  // What was flushed last.
  uint64_t flushedVersion_ = ~0ull;
  uint64_t flushedWindow_ = ~0ull;
  double lastFlush_ = -1;
  bool hasBlink_ = false;
  bool blinkPhase_ = true;
  bool forceFlush_ = true;
  int pointerRow_ = 0, pointerCol_ = 0;
  bool pointerShown_ = false;

  std::unique_ptr<AudioOut> audio_;
  DosFs* files_ = nullptr;
};

}  // namespace tarn
