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
// Every wait has a real-time limit; a test that waits for something that
// never comes fails instead of hanging.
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

struct PtyOptions {
  int rows = 25, cols = 80;
  std::string term = "xterm-256color";
  std::string cwd;     // working directory; empty: the test's own
  std::string binary;  // empty: the built tarnset
  // SIGHUP as the program inherits it: nohup ignores it, a shell's mask may block it.
  enum class Sighup { Default, Blocked, Ignored } sighup = Sighup::Default;
  // A terminal without an alternate screen (the Linux console, GNU screen's
  // default altscreen off): ESC [ ? 1049 h / l never reach the emulator.
  bool altScreen = true;
  // No controlling terminal: the program starts in a session of its own
  // (setsid), with the pseudo-terminal as its standard input and output
  // only, as under su, setsid or an ssh forced command.
  bool controllingTerminal = true;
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

  // --- the screen (80x25 area coordinates) -----------------------------------
  bool WaitFor(const std::string& text, double seconds = 5);
  bool WaitGone(const std::string& text, double seconds = 5);
  bool WaitUntil(const std::function<bool()>& done, double seconds = 5);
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
  // Escape on its own: sent, then a pause past the program's Escape delay, so
  // whatever is sent next is not read as part of it (Alt+key, a sequence).
  void Escape();
  void MouseMove(int row, int col);                 // any-motion report
  void MouseDown(int row, int col, int button = 0);  // 0 left, 1 middle, 2 right
  void MouseUp(int row, int col, int button = 0);
  void Click(int row, int col, int button = 0);
  // Press and release in one write, as a touchpad tap or xdotool sends them.
  void Tap(int row, int col, int button = 0);
  void Resize(int rows, int cols);
  void Signal(int sig);
  // The terminal goes away (an ssh link drops, the window closes): the
  // master side is closed; only the exit can be waited for afterwards.
  void CloseTerminal();
  // Reads output for a while (lets the program react to what was sent).
  void Settle(double seconds = 0.2);

  // --- the process -------------------------------------------------------------
  bool Exited();
  // Exit status (128 + n after signal n); -1 when it has not ended in time.
  int WaitExit(double seconds = 5);
  const std::string& Output() const { return output_; }  // every byte written
  pid_t Pid() const { return pid_; }

 private:
  void Pump(double seconds);
  void FeedTerminal(std::string_view bytes);
  void Reap(bool wait);
  std::string AreaText() const;

  VtermScreen vt_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool eof_ = false;
  int status_ = -1;
  int held_ = 0;  // mouse buttons held, for motion reports
  std::string output_;
  bool altScreen_ = true;
  std::string carry_;  // the start of a sequence the last read cut off, while ?1049 is filtered
};

}  // namespace tarn::test
