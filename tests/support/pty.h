#pragma once
// End-to-end harness: the built program in a pseudo-terminal, its output read
// through a terminal emulator, keys and mouse sent as a terminal sends them.
//
//   test::Pty p({"TITLE OFF"}, {"TARNVIK=" + dir + "/TARNVIK.INI"});
//   ASSERT_TRUE(p.WaitFor("Main Menu")) << p.Dump();
//   p.Send(test::key::kDown);
//   p.MouseMove(12, 30);              // rows and columns of the 80x25 area
//   EXPECT_EQ(p.Cell(12, 30).bg, 4);
//   p.Send(test::key::kEsc);
//   EXPECT_EQ(p.WaitExit(), 0);
//
// Rows and columns are those of the program's 80x25 area (1-based), wherever
// it sits centred in a larger terminal. Text is UTF-8 as the terminal shows
// it (test::Utf8 turns CP437 bytes into it). The mouse driver's pointer is
// drawn by the program as an inverted cell while it is shown.
// A test waits on what the program shows (text, a cell's colours, the
// cursor, a mode, a file, its end, the bytes it has read), never for a fixed
// time. Every wait has a real-time limit, so a test that waits for something
// that never comes fails instead of hanging; the limits are multiplied by
// TARNSET_TEST_TIMEOUT_SCALE (default 1) for a slow machine.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace tarn::test {

// What a terminal (xterm) sends for the keys the screens use.
namespace key {
inline constexpr const char* kUp = "\x1b[A";
inline constexpr const char* kDown = "\x1b[B";
inline constexpr const char* kRight = "\x1b[C";
inline constexpr const char* kLeft = "\x1b[D";
inline constexpr const char* kHome = "\x1b[H";
inline constexpr const char* kEnd = "\x1b[F";
inline constexpr const char* kPgUp = "\x1b[5~";
inline constexpr const char* kPgDn = "\x1b[6~";
inline constexpr const char* kInsert = "\x1b[2~";
inline constexpr const char* kDelete = "\x1b[3~";
inline constexpr const char* kCtrlLeft = "\x1b[1;5D";
inline constexpr const char* kCtrlRight = "\x1b[1;5C";
inline constexpr const char* kPadPlus = "\x1bOk";
inline constexpr const char* kPadMinus = "\x1bOm";
inline constexpr const char* kF1 = "\x1bOP";
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kTab = "\t";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kEsc = "\x1b";  // decided after the Escape delay: see Pty::Escape
}  // namespace key

// CP437 bytes as the UTF-8 the terminal shows.
std::string Utf8(std::string_view cp437);

// TARNSET_TEST_TIMEOUT_SCALE: how much longer than usual every wait may take
// (1 when unset; a value that is not a positive number is an error).
double TimeScale();

struct PtyOptions {
  int rows = 25, cols = 80;
  std::string term = "xterm-256color";
  std::string cwd;     // working directory; empty: the test's own
  std::string binary;  // empty: the built tarnset
  // SIGHUP as the program inherits it: nohup ignores it, a shell's mask may block it.
  enum class Sighup { Default, Blocked, Ignored } sighup = Sighup::Default;
  // The process started is a program on the terminal host (tarnset, TVKLIST,
  // the probe), so waits can see it at rest. Off for a shell or GNU screen
  // started around the program.
  bool onTerminalHost = true;
  // A terminal without an alternate screen (the Linux console, GNU screen's
  // default altscreen off): ESC [ ? 1049 h / l never reach the emulator.
  bool altScreen = true;
};

class Pty {
 public:
  // Starts the program with `args` (each one argv entry). The environment is
  // small and clean: PATH, HOME, LANG=C.UTF-8, TERM, TARNVIK_AUDIO=off,
  // then `env` ("NAME=value"; "NAME=" sets it empty, "-NAME" removes it).
  explicit Pty(std::vector<std::string> args = {}, std::vector<std::string> env = {}, PtyOptions opt = {});
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // --- waiting (every limit times TimeScale()) ---------------------------------
  // Reads output until `done` holds with the program at rest, or the limit
  // passes (false). At rest: asleep in poll(2) for input with nothing drawn
  // and unwritten, so a screen is seen whole, not a frame written half way
  // through drawing it. `done` is asked after each piece of output and at
  // least every few milliseconds, so it may look at files or the process.
  bool WaitUntil(const std::function<bool()>& done, double seconds = 5);
  bool WaitFor(const std::string& text, double seconds = 5);
  bool WaitGone(const std::string& text, double seconds = 5);
  // As WaitUntil, but true as soon as `done` holds, at rest or not: for what
  // shows while the program is still busy.
  bool WaitUntilMidway(const std::function<bool()>& done, double seconds = 5);
  // Until the program has read every byte sent to it (its read count in
  // /proc and nothing left in the terminal's input queue). For input whose
  // effect shows nothing, or shows only later. The process started must be
  // the one reading the terminal (not a shell around it).
  bool WaitInputRead(double seconds = 5);
  // Reads output for `seconds` times TimeScale(): the window in which a test
  // shows that something the program would do by its own clock (a held
  // button's repeat) does not happen. Only where nothing visible can end it.
  void Observe(double seconds);
  // Reads output for exactly `seconds`: the time between two inputs, where
  // that time is what the test is about (the Escape delay).
  void Hold(double seconds);

  // --- the screen (80x25 area coordinates) -----------------------------------
  bool Contains(const std::string& text) const;
  bool Find(const std::string& text, int* row, int* col) const;
  std::string Row(int row) const;  // trailing blanks cut
  std::string Text(int row, int col, int len) const;
  TermCell Cell(int row, int col) const;
  std::string Dump() const;  // the area, for failure messages
  int Top() const;           // where the area sits in the terminal (0-based)
  int Left() const;
  const VtermScreen& Terminal() const { return vt_; }

  // --- input ---------------------------------------------------------------------
  void Send(std::string_view bytes);
  // Escape on its own: sent, and read by the program before this returns.
  // The program takes it for Escape once its Escape delay passes with nothing
  // after it, so wait for what it does before sending more: what comes within
  // the delay is read with it (Alt+key, a sequence).
  void Escape();
  void MouseMove(int row, int col);                 // any-motion report
  void MouseDown(int row, int col, int button = 0);  // 0 left, 1 middle, 2 right
  void MouseUp(int row, int col, int button = 0);
  // Press, read by the program while the button is down, then release.
  void Click(int row, int col, int button = 0);
  // Press and release in one write, as a touchpad tap or xdotool sends them.
  void Tap(int row, int col, int button = 0);
  void Resize(int rows, int cols);
  void Signal(int sig);
  // The terminal goes away (an ssh link drops, the window closes): the
  // master side is closed; only the exit can be waited for afterwards.
  void CloseTerminal();
  // While held, the emulated terminal's answers (to a device attributes
  // query) are kept back; released, they are sent.
  void HoldReplies(bool hold);

  // --- the process -------------------------------------------------------------
  bool Exited();
  // Exit status (128 + n after signal n); -1 when it has not ended in time.
  int WaitExit(double seconds = 5);
  const std::string& Output() const { return output_; }  // every byte written
  pid_t Pid() const { return pid_; }

 private:
  // Waits in poll until output comes, the process ends or `until` (a
  // monotonic time) passes; reads what came. False when nothing did.
  bool PumpOnce(double until);
  void Pump(double seconds);
  void FeedTerminal(std::string_view bytes);
  bool Wait(const std::function<bool()>& done, double seconds, bool atRest);
  bool AtRest();
  void ReadOutput();
  void Reap(bool wait);
  long long ReadCount() const;
  int Unread() const;
  void Fail(const std::string& what) const;

  VtermScreen vt_;
  int master_ = -1;
  pid_t pid_ = -1;
  int pidfd_ = -1;  // readable once the process has ended
  bool exited_ = false;
  bool eof_ = false;
  int status_ = -1;
  int held_ = 0;  // mouse buttons held, for motion reports
  bool holdReplies_ = false;
  std::string heldReplies_;
  long long owed_ = 0;  // the read count at which the program has read all we sent
  bool onTerminalHost_;
  long long restSwitches_ = -1;  // sleeps so far, when last seen in a short poll
  size_t restOutput_ = 0;        // output then
  std::string output_;
  bool altScreen_ = true;
  std::string carry_;  // the start of a sequence the last read cut off, while ?1049 is filtered
};

}  // namespace tarn::test
