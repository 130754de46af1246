#include "term/terminal_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "audio/audio_out.h"
#include "base/scope_guard.h"
#include "base/seconds.h"
#include "term/find_program.h"
#include "term/run_program.h"
#include "term/term_restore.h"

namespace tarn {
namespace {

// Taking the screen: the alternate screen, no autowrap (the last column is
// written like any other), application keypad, normal cursor keys (the
// decoder's reading of ESC O C / D), cursor hidden until placed; then who
// the terminal is, which the decoder learns from its answer.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b=\x1b[?1l\x1b[?25l\x1b[>c";
// Any-motion mouse tracking with SGR coordinates; 1000 and 1002 first for
// terminals that stop short of 1003.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// Giving it back: mouse modes off, numeric keypad, the terminal's own cursor
// shape, cursor shown, colours reset, autowrap on, the ASCII set shifted
// in (after line drawing on a terminal that is not UTF-8), the normal screen. The
// screen is cleared and the cursor homed before and after leaving the
// alternate one, so a terminal without it (the Linux console, screen's
// default altscreen off) is left clean too, the parting text from row 1.
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
constexpr char kRestore[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b>\x1b[0 q\x1b[?25h\x1b[0m\x1b[?7h"
    "\x1b(B\x1b[H\x1b[2J\x1b[?1049l\x1b[H\x1b[2J";

constexpr double kPollSeconds = 0.010;   // an idle step without a due time; a held button's poll
constexpr double kLongestSleep = 1.0;    // an empty poll with nothing due wakes this often anyway
constexpr double kFlushSeconds = 0.016;  // at most one frame this often
constexpr double kBlinkHalf = 0.25;      // blinking: on and off twice a second
constexpr size_t kMaxKeys = 256;         // a paste beyond this is dropped

// GNU screen's device control string: what it holds goes to the outer
// terminal as it stands.
std::string ThroughScreen(const char* seq) { return std::string("\x1bP") + seq + "\x1b\\"; }

}  // namespace

TerminalHost::TerminalHost(TerminalParts parts)
    : settings_(SettingsFromEnv(ProcessEnv, LocaleCodeset())), files_(parts.files) {
  if (!settings_.refusal.empty()) {
    std::fprintf(stderr, "%s: %s.\n", program_invocation_short_name, settings_.refusal.c_str());
    throw ProgramExit{settings_.refusalStatus};
  }
  // Non-blocking: a read never waits, whatever mode the terminal is in.
  tty_.reset(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (tty_ && isatty(tty_.get())) {
    in_ = out_ = tty_.get();
  } else if (isatty(0) && isatty(1)) {
    // No controlling terminal (su, setsid, an ssh forced command), but
    // standard input and output are one, as dialog and mc take them. Their
    // file status is shared with whoever started us, so it is left alone:
    // reads wait for poll instead of being non-blocking.
    in_ = 0;
    out_ = 1;
    sharedFds_ = true;
  }
  if (in_ < 0 || tcgetattr(in_, &saved_) != 0) {
    std::fprintf(stderr, "%s: needs a terminal to run in (no /dev/tty, and standard input and output are none).\n",
                 program_invocation_short_name);
    throw ProgramExit{1};
  }
  writer_ = TermWriter(settings_.output);
  decoder_ = KeyDecoder(settings_.decoder);
  start_ = MonotonicSeconds();
  console_.onBell = [this] { Bell(); };
  // No destructor runs for a half-built host: each step taken is given
  // back if a later one throws.
  term::InstallSignalHandlers();
  ScopeGuard handlers([] { term::RemoveSignalHandlers(); });
  EnterFullScreen();
  ScopeGuard screen([this] { Shutdown(); });
  // After standard error is sent away: audio libraries like to talk.
  if (parts.openAudio) audio_ = parts.openAudio([this] { return Clock(); });
  screen.Dismiss();
  handlers.Dismiss();
}

TerminalHost::~TerminalHost() {
  audio_.reset();
  Shutdown();
  term::RemoveSignalHandlers();
}

std::string TerminalHost::MouseOnBytes() const {
  return settings_.mouseThroughScreen ? ThroughScreen(kMouseOn) : std::string(kMouseOn);
}

double TerminalHost::Clock() const { return MonotonicSeconds() - start_; }

void TerminalHost::Write(const std::string& bytes) {
  if (hungUp_) return;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(out_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd pf{out_, POLLOUT, 0};
      poll(&pf, 1, 100);
      continue;
    }
    if (w <= 0) return;  // the terminal is gone: the next read says so and ends the run
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void TerminalHost::EnterFullScreen() {
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_lflag |= ISIG;  // Ctrl+C still ends the program (cleanly), Ctrl+Z suspends it
  // With VMIN 1 an empty non-blocking read says EAGAIN, so a read of 0
  // bytes means the terminal is gone (VMIN 0 would return 0 for nothing).
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Each step is undone if a later one throws, until the restore is armed:
  // from then on it gives everything back, on every way out. A terminal
  // that refuses raw mode still gets the screen, as no terminal confirms
  // the modes sent below either.
  tcsetattr(in_, TCSANOW, &raw);
  ScopeGuard cooked([this] { tcsetattr(in_, TCSANOW, &saved_); });
  SendStderrAway();
  ScopeGuard stderrBack([this] {
    if (savedStderr_) dup2(savedStderr_.get(), 2);
  });
  std::string restore = kRestore;
  if (settings_.output.linuxCursor) restore.replace(restore.find("\x1b[0 q"), 5, "\x1b[?0c");
  if (settings_.mouseThroughScreen) restore = ThroughScreen(kMouseOff) + restore;
  term::ArmRestore(in_, out_, saved_, restore, savedStderr_.get());
  stderrBack.Dismiss();
  cooked.Dismiss();
  ScopeGuard restored([] { term::RestoreTerminal(false); });
  std::string enter = kEnter;
  if (mouseOn_) enter += MouseOnBytes();
  Write(enter);
  QuerySize();
  writer_.Invalidate();
  forceFlush_ = true;
  full_ = true;
  restored.Dismiss();
}

// Standard error is the screen: it goes to TARNVIK_LOG, else /dev/null,
// while the screen is ours.
void TerminalHost::SendStderrAway() {
  if (!savedStderr_) savedStderr_.reset(fcntl(2, F_DUPFD_CLOEXEC, 3));
  UniqueFd log;
  if (!settings_.logFile.empty())
    log.reset(open(settings_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  // A log that cannot be opened only loses what a library says.
  if (!log) log.reset(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (log) dup2(log.get(), 2);
}

void TerminalHost::LeaveFullScreen(bool drain) {
  if (!full_) return;
  term::RestoreTerminal(drain);
  full_ = false;
}

void TerminalHost::Shutdown() {
  if (!full_) return;
  LeaveFullScreen(true);
  Write(PartingText(console_, writer_));
}

void TerminalHost::QuerySize() {
  winsize ws{};
  int rows = kRows, cols = kCols;
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  if (rows != writer_.TermRows() || cols != writer_.TermCols()) forceFlush_ = true;
  writer_.SetSize(rows, cols);
  if (windowOn_ && (window_.Rows() != rows || window_.Cols() != cols)) window_.Resize(rows, cols);
}

CellGrid* TerminalHost::Window() {
  if (!windowOn_) {
    windowOn_ = true;
    window_.Resize(writer_.TermRows(), writer_.TermCols());
    forceFlush_ = true;
  }
  return &window_;
}

void TerminalHost::HandleSignals() {
  if (term::TakeResume() && full_) EnterFullScreen();  // back from a stop: everything again
  // Without a controlling terminal no SIGWINCH comes: the size is asked at
  // every wake-up instead.
  if ((term::TakeResize() || sharedFds_) && full_) QuerySize();
}

void TerminalHost::ReadInput() {
  // Not while stopped or handed over: the terminal is in its own modes then.
  if (!full_ || !term::RestoreArmed()) return;
  char buf[4096];
  // Bounded per call, so a flood cannot keep the program from running.
  for (int i = 0; i < 16; ++i) {
    if (sharedFds_) {  // a blocking descriptor: read only what is there
      pollfd p{in_, POLLIN, 0};
      if (poll(&p, 1, 0) == 0) break;
    }
    ssize_t n = read(in_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking read of a terminal that is there says EAGAIN; end of
    // file or an error means the terminal is gone.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) HangUp();
    if (n < 0) break;
    decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), Clock(), events_);
    if (static_cast<size_t>(n) < sizeof buf) break;
  }
  decoder_.Expire(Clock(), events_);
  DispatchEvents();
}

// Decoded keys into the key buffer, mouse reports to the driver.
void TerminalHost::DispatchEvents() {
  // Behind the too-small notice nothing is seen, so nothing typed is acted
  // on (Ctrl+C still leaves: it is a signal). A window fits any size.
  if (!windowOn_ && writer_.TooSmall()) {
    events_.clear();
    return;
  }
  for (const TermEvent& e : events_) {
    if (e.kind == TermEvent::Kind::Key) {
      if (keys_.size() < kMaxKeys) keys_.push_back(e.key);
    } else if (mouseOn_ && e.mouse.wheel && wheelAsArrowKeys) {
      // xterm: wheel button 0 turns up, 1 down.
      const PcKey arrow{0, static_cast<uint8_t>(e.mouse.button == 0 ? 72 : 80)};
      for (int n = 0; n < 3 && keys_.size() < kMaxKeys; ++n) keys_.push_back(arrow);
    } else if (mouseOn_) {
      mouse_.Report(e.mouse, writer_.AreaRowOf(e.mouse.row), e.mouse.col - writer_.Left());
    }
  }
  events_.clear();
  mouse_.Tick(Clock());
}

void TerminalHost::Wait(double seconds) {
  if (!full_) return;
  if (auto due = decoder_.Deadline()) seconds = std::min(seconds, std::max(0.0, *due - Clock()));
  int ms = static_cast<int>(std::ceil(seconds * 1000));
  pollfd p{in_, POLLIN, 0};
  int r = poll(&p, 1, ms);
  HandleSignals();
  if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    ReadInput();  // what it still had, if anything
    HangUp();
  }
  if (r > 0) {
    ReadInput();
  } else {
    decoder_.Expire(Clock(), events_);  // a lone Escape may be due
    DispatchEvents();
  }
}

// The block is drawn only where the terminal's own pointer is: a pointer the
// program parked keeps its place for the hover logic, unseen, until the
// mouse really moves.
bool TerminalHost::PointerBlockShown() const { return mouseOn_ && mouse_.Visible() && mouse_.AtRealMouse(); }

void TerminalHost::HangUp() {
  // Nothing is saved: the exit unwinds every screen, as SIGHUP would end it.
  LeaveFullScreen(false);
  full_ = false;
  hungUp_ = true;
  throw ProgramExit{128 + SIGHUP};
}

bool TerminalHost::Dirty(double now) {
  if (forceFlush_ || PictureChanged()) return true;
  bool shown = PointerBlockShown();
  if (shown != pointerShown_) return true;
  if (shown && (mouse_.Row() != pointerRow_ || mouse_.Col() != pointerCol_)) return true;
  if (hasBlink_ && settings_.blink && (std::fmod(now, 2 * kBlinkHalf) < kBlinkHalf) != blinkPhase_) return true;
  return false;
}

void TerminalHost::Flush(double now) {
  if (!full_) return;
  if (windowOn_) {
    FlushWindow(now);
    return;
  }
  if (console_.Version() != flushedVersion_ || forceFlush_) {
    hasBlink_ = std::any_of(console_.Cells().begin(), console_.Cells().end(),
                            [](const Cell& c) { return (c.attr & 0x80) != 0; });
  }
  PictureInput in;
  in.blinkEnabled = settings_.blink;
  in.blinkOn = std::fmod(now, 2 * kBlinkHalf) < kBlinkHalf;
  in.pointerShown = PointerBlockShown();
  in.pointerRow = mouse_.Row();
  in.pointerCol = mouse_.Col();
  std::string out;
  writer_.Render(ComposePicture(console_, in), out);
  if (!out.empty()) Write(out);
  flushedVersion_ = console_.Version();
  blinkPhase_ = in.blinkOn;
  pointerShown_ = in.pointerShown;
  pointerRow_ = in.pointerRow;
  pointerCol_ = in.pointerCol;
  lastFlush_ = now;
  forceFlush_ = false;
}

// The window instead of the console: blinking done here as for the console.
void TerminalHost::FlushWindow(double now) {
  const bool on = std::fmod(now, 2 * kBlinkHalf) < kBlinkHalf;
  std::vector<Cell> cells = window_.Cells();
  hasBlink_ = false;
  for (Cell& c : cells) {
    if (!(c.attr & 0x80)) continue;
    hasBlink_ = true;
    c.attr = ShownAttr(c.attr, settings_.blink && !on);
  }
  if (forceFlush_) writer_.Invalidate();
  std::string out;
  writer_.RenderWindow(cells, window_.Rows(), window_.Cols(), window_.CursorVisible(), window_.CursorRow(),
                       window_.CursorCol(), out);
  if (!out.empty()) Write(out);
  flushedWindow_ = window_.Version();
  blinkPhase_ = on;
  lastFlush_ = now;
  forceFlush_ = false;
}

void TerminalHost::FlushIfDue(double now) {
  if (Dirty(now) && (lastFlush_ < 0 || now - lastFlush_ >= kFlushSeconds)) Flush(now);
}

void TerminalHost::WaitPoint(bool emptyPoll) {
  double now = Clock();
  FlushIfDue(now);
  // Sleep until the next thing due: what the program said (WakeBy), or for an
  // empty poll up to the longest sleep; a held button is polled for its
  // repeat; the next blink phase; a frame held back by the frame limit. Input
  // and the Escape delay end the sleep in Wait.
  double until = wakeBy_ < 1e299 ? std::min(wakeBy_, now + kLongestSleep)
                                 : now + (emptyPoll ? kLongestSleep : kPollSeconds);
  wakeBy_ = 1e300;
  if (mouse_.Held()) until = std::min(until, now + kPollSeconds);
  if (hasBlink_ && settings_.blink) until = std::min(until, now + kBlinkHalf - std::fmod(now, kBlinkHalf));
  if (Dirty(now)) until = std::min(until, lastFlush_ + kFlushSeconds);
  Wait(std::max(0.0, until - now));
}

double TerminalHost::NextWallSecond() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // A millisecond past the change, so the calendar read then shows it.
  return Clock() + (1.0 - Seconds(timespec{0, ts.tv_nsec})) + 0.001;
}

std::optional<PcKey> TerminalHost::ReadKey() {
  HandleSignals();
  ReadInput();
  if (keys_.empty()) WaitPoint(true);
  if (keys_.empty()) return std::nullopt;
  PcKey k = keys_.front();
  keys_.pop_front();
  return k;
}

bool TerminalHost::KeyWaiting() {
  HandleSignals();
  ReadInput();
  FlushIfDue(Clock());
  return !keys_.empty();
}

void TerminalHost::Idle() {
  HandleSignals();
  ReadInput();
  WaitPoint(false);
}

double TerminalHost::Now() {
  double t = Clock();
  // Long output without a wait point still reaches the screen, a frame at a time.
  if (full_ && PictureChanged() && t - lastFlush_ >= kFlushSeconds) Flush(t);
  return t;
}

std::tm TerminalHost::LocalTime() {
  // The precise clock: time() may lag the second's change by a timer tick,
  // and the status line is woken right after it.
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t t = ts.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

int TerminalHost::MouseReset() {
  if (!settings_.mouse) return 0;
  if (!mouseOn_) {
    mouseOn_ = true;
    if (full_) Write(MouseOnBytes());
  }
  mouse_.Reset();
  return 3;
}

void TerminalHost::Tone(double hz, double start, double seconds) {
  if (audio_) audio_->Tone(hz, start, seconds);
}

void TerminalHost::Bell() { Write("\a"); }

DosFs& TerminalHost::Files() {
  if (!files_) throw std::logic_error("TerminalHost: the program handed in no file services");
  return *files_;
}

std::optional<std::string> TerminalHost::GetEnv(const std::string& name) { return ProcessEnv(name); }

int TerminalHost::RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  Flush(Clock());
  bool wasFull = full_;
  LeaveFullScreen(false);
  // The program starts in the console's current colour, as it would on DOS.
  if (wasFull && (console_.Attr() & 0x7F) != 0x07) {
    std::string sgr;
    writer_.AppendSgr(sgr, -1, console_.Attr() & 0x7F);
    Write(sgr);
  }
  std::fflush(nullptr);
  term::IgnoreInterrupts(true);
  Result<int> ran = SpawnAndWait(program, args, env, term::HangupIgnored());
  term::IgnoreInterrupts(false);
  term::TakeResume();  // a stop and resume while it ran needs nothing more than this
  if (wasFull) EnterFullScreen();  // everything redrawn
  return ran ? *ran : -1;  // -1: it could not be started
}

std::string TerminalHost::FindProgram(const std::string& name) {
  return FindOnPath(name, ProcessEnv("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
}

}  // namespace tarn
