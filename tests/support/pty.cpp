#include "support/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "base/seconds.h"
#include "console/console.h"
#include "console/cp437.h"

namespace tarn::test {
namespace {

// How often a wait looks again when nothing is written: its condition may be
// a file or the process's read count, which poll cannot wait on.
constexpr double kLookAgain = 0.01;

}  // namespace

std::string Utf8(std::string_view cp437) { return tarn::Cp437ToUtf8(cp437); }

double TimeScale() {
  static const double scale = [] {
    const char* v = std::getenv("TARNSET_TEST_TIMEOUT_SCALE");
    if (!v || !*v) return 1.0;
    char* end = nullptr;
    double d = std::strtod(v, &end);
    if (end == v || *end != '\0' || !(d > 0) || !std::isfinite(d))
      throw std::runtime_error(std::string("TARNSET_TEST_TIMEOUT_SCALE=") + v + ": not a positive number");
    return d;
  }();
  return scale;
}

Pty::Pty(std::vector<std::string> args, std::vector<std::string> env, PtyOptions opt)
    : vt_(opt.rows, opt.cols), onTerminalHost_(opt.onTerminalHost), altScreen_(opt.altScreen) {
  std::string binary = opt.binary;
#ifdef TARNSET_BINARY
  if (binary.empty()) binary = TARNSET_BINARY;
#endif
  if (binary.empty()) throw std::runtime_error("Pty: no program to start");

  std::map<std::string, std::string> vars;
  for (const char* name : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) vars[name] = v;
  vars["LANG"] = "C.UTF-8";
  vars["TERM"] = opt.term;
  vars["TARNVIK_AUDIO"] = "off";
  for (const std::string& e : env) {
    if (!e.empty() && e[0] == '-') {
      vars.erase(e.substr(1));
      continue;
    }
    size_t eq = e.find('=');
    if (eq == std::string::npos) continue;
    vars[e.substr(0, eq)] = e.substr(eq + 1);
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  argv.push_back(binary.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(opt.rows);
  ws.ws_col = static_cast<unsigned short>(opt.cols);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
    if (opt.sighup == PtyOptions::Sighup::Ignored) signal(SIGHUP, SIG_IGN);
    if (opt.sighup == PtyOptions::Sighup::Blocked) {
      sigset_t hup;
      sigemptyset(&hup);
      sigaddset(&hup, SIGHUP);
      sigprocmask(SIG_BLOCK, &hup, nullptr);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so a write the program does not take in cannot stop us
  // reading what it writes.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // By its system call: glibc 2.36's <sys/pidfd.h> cannot be used from C++.
  // An old kernel has none; the end is then looked for.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ >= 0) fcntl(pidfd_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (pidfd_ >= 0) close(pidfd_);
}

void Pty::Fail(const std::string& what) const { ADD_FAILURE() << what << "\n" << Dump(); }

void Pty::Reap(bool wait) {
  if (exited_ || pid_ <= 0) return;
  int st = 0;
  pid_t r = waitpid(pid_, &st, wait ? 0 : WNOHANG);
  if (r == pid_) {
    exited_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
}

void Pty::ReadOutput() {
  for (;;) {
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<size_t>(n));
      FeedTerminal(std::string_view(buf, static_cast<size_t>(n)));
      // The emulated terminal's answers (device attributes) go back.
      std::string reply = vt_.TakeReplies();
      if (holdReplies_) heldReplies_ += reply;
      else if (!reply.empty()) Send(reply);
      continue;  // more may be waiting
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    eof_ = true;  // every slave closed: the program ended
    return;
  }
}

bool Pty::PumpOnce(double until) {
  Reap(false);
  pollfd fds[2];
  nfds_t n = 0;
  if (!eof_) fds[n++] = {master_, POLLIN, 0};
  const bool watchEnd = !exited_ && pidfd_ >= 0;
  if (watchEnd) fds[n++] = {pidfd_, POLLIN, 0};
  if (n == 0 && exited_) return false;  // nothing more can come
  double left = until - MonotonicSeconds();
  // Without a pidfd the end of a process whose terminal is closed is looked for.
  if (!exited_ && pidfd_ < 0 && eof_) left = std::min(left, kLookAgain);
  int ms = left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0;
  int r = poll(fds, n, ms);
  if (r < 0 && errno == EINTR) return true;
  if (r <= 0) {
    Reap(false);
    return false;
  }
  if (!eof_ && fds[0].revents) ReadOutput();
  Reap(false);
  return true;
}

void Pty::Pump(double seconds) {
  const double end = MonotonicSeconds() + seconds;
  while (PumpOnce(end) || MonotonicSeconds() < end) {
    if (exited_ && eof_) return;
  }
}

void Pty::FeedTerminal(std::string_view bytes) {
  if (altScreen_) {
    vt_.Feed(bytes);
    return;
  }
  static constexpr std::string_view kOn = "\x1b[?1049h", kOff = "\x1b[?1049l";
  std::string s = carry_ + std::string(bytes);
  carry_.clear();
  for (std::string_view seq : {kOn, kOff})
    for (size_t at; (at = s.find(seq)) != std::string::npos;) s.erase(at, seq.size());
  // A read that ends inside one of them keeps its start for the next.
  for (size_t keep = std::min(s.size(), kOn.size() - 1); keep > 0; --keep) {
    std::string_view tail(s.data() + s.size() - keep, keep);
    if (kOn.substr(0, keep) == tail || kOff.substr(0, keep) == tail) {
      carry_ = std::string(tail);
      s.resize(s.size() - keep);
      break;
    }
  }
  vt_.Feed(s);
}

// As the program places its area: centred, and on 24 rows rows 1-24 from the top.
int Pty::Top() const {
  return vt_.Rows() >= kRows && vt_.Cols() >= kCols ? (vt_.Rows() - kRows) / 2 : 0;
}
int Pty::Left() const {
  return vt_.Rows() >= kRows - 1 && vt_.Cols() >= kCols ? (vt_.Cols() - kCols) / 2 : 0;
}

std::string Pty::Text(int row, int col, int len) const { return vt_.Text(Top() + row, Left() + col, len); }

std::string Pty::Row(int row) const {
  std::string s = Text(row, 1, kCols);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TermCell Pty::Cell(int row, int col) const { return vt_.Cell(Top() + row, Left() + col); }

std::string Pty::Dump() const {
  std::string out = "---- screen (" + std::to_string(vt_.Cols()) + "x" + std::to_string(vt_.Rows()) + ") ----\n";
  for (int r = 1; r <= vt_.Rows(); ++r) {
    std::string line = vt_.Text(r, 1, vt_.Cols());
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out + "----";
}

bool Pty::Contains(const std::string& text) const { return Find(text, nullptr, nullptr); }

bool Pty::Find(const std::string& text, int* row, int* col) const {
  for (int r = 1; r <= kRows; ++r) {
    // Column by column, since a glyph may take several bytes.
    std::string line;
    std::vector<int> colAt;
    for (int c = 1; c <= kCols; ++c) {
      std::string g = Cell(r, c).text;
      for (size_t i = 0; i < g.size(); ++i) colAt.push_back(c);
      line += g;
    }
    size_t at = line.find(text);
    if (at != std::string::npos) {
      if (row) *row = r;
      if (col) *col = colAt[at];
      return true;
    }
  }
  return false;
}

bool Pty::Wait(const std::function<bool()>& done, double seconds, bool atRest) {
  const double end = MonotonicSeconds() + seconds * TimeScale();
  for (;;) {
    // Coming to rest reads the last of the output: `done` is asked again.
    if (done() && (!atRest || (AtRest() && done()))) return true;
    const double now = MonotonicSeconds();
    if (now >= end) return false;
    if (!PumpOnce(std::min(end, now + kLookAgain)) && exited_ && eof_) return done();
  }
}

bool Pty::WaitUntil(const std::function<bool()>& done, double seconds) {
  return Wait(done, seconds, onTerminalHost_);
}

bool Pty::WaitUntilMidway(const std::function<bool()>& done, double seconds) { return Wait(done, seconds, false); }

// The terminal host writes what changed and then sleeps in poll(2) until
// input or the next thing due. A frame held back by its frame limit is
// written within one frame (16 ms), so only a sleep that short may hold one:
// such a sleep counts once the program has slept again with nothing written
// in between. A read of the terminal that finds nothing first takes in what
// is still on its way, so what was written before the sleep has been read.
bool Pty::AtRest() {
  if (exited_ || eof_) return true;  // nothing more will be drawn
  ReadOutput();
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  std::string call;
  if (!(in >> call)) {
    // An ending process has no system call to show.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    Reap(false);
    if (exited_ || state == "Z" || state == "X") return true;
    Fail("Pty: cannot tell whether the program is at rest: /proc/" + std::to_string(pid_) + "/syscall unreadable");
    return true;
  }
  const size_t seen = output_.size();
  ReadOutput();
#ifdef SYS_poll
  const bool inPlainPoll = call == std::to_string(SYS_poll);  // its third argument is the limit in ms
#else
  const bool inPlainPoll = false;  // only ppoll here
#endif
  if (!(inPlainPoll || call == std::to_string(SYS_ppoll)) || output_.size() != seen) {
    restSwitches_ = -1;
    return false;
  }
  if (inPlainPoll) {
    std::string fds, nfds, timeout;
    in >> fds >> nfds >> timeout;
    // An int in a register: -1 (no limit) reads as 0xffffffff.
    const auto ms = static_cast<int>(std::strtoul(timeout.c_str(), nullptr, 16));
    if (ms < 0 || ms > 16) return true;
  }
  long long switches = -1;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string key; status >> key;)
    if (key == "voluntary_ctxt_switches:" && status >> switches) break;
  if (restSwitches_ >= 0 && switches > restSwitches_ && output_.size() == restOutput_) return true;
  if (restSwitches_ < 0 || output_.size() != restOutput_ || switches < restSwitches_) {
    restSwitches_ = switches;
    restOutput_ = output_.size();
  }
  return false;
}

bool Pty::WaitFor(const std::string& text, double seconds) {
  return WaitUntil([&] { return Contains(text); }, seconds);
}

bool Pty::WaitGone(const std::string& text, double seconds) {
  return WaitUntil([&] { return !Contains(text); }, seconds);
}

// Bytes the process has read, all files together; -1 once it is gone.
long long Pty::ReadCount() const {
  if (exited_ || pid_ <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// Bytes waiting in the terminal's input queue, not yet read; -1 when unknown.
int Pty::Unread() const {
  char name[128];
  if (eof_ || ptsname_r(master_, name, sizeof name) != 0) return -1;
  int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int n = -1;
  if (ioctl(fd, FIONREAD, &n) != 0) n = -1;
  close(fd);
  return n;
}

bool Pty::WaitInputRead(double seconds) {
  return WaitUntilMidway(
      [&] {
        long long count = ReadCount();
        return count >= 0 && count >= owed_ && Unread() == 0;
      },
      seconds);
}

void Pty::Observe(double seconds) { Pump(seconds * TimeScale()); }

void Pty::Hold(double seconds) { Pump(seconds); }

void Pty::HoldReplies(bool hold) {
  holdReplies_ = hold;
  if (!hold && !heldReplies_.empty()) {
    std::string replies;
    replies.swap(heldReplies_);
    Send(replies);
  }
}

void Pty::Send(std::string_view bytes) {
  if (master_ < 0) return;
  // What the program's read count will be once it has read this too.
  if (long long count = ReadCount(); count >= 0) owed_ = std::max(owed_, count) + static_cast<long long>(bytes.size());
  const char* p = bytes.data();
  size_t n = bytes.size();
  const double end = MonotonicSeconds() + 5 * TimeScale();
  while (n > 0) {
    ssize_t w = write(master_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The input queue is full: read what the program writes meanwhile.
      double left = end - MonotonicSeconds();
      if (left <= 0) {
        Fail("Pty::Send: the program took in nothing for " + std::to_string(5 * TimeScale()) + " s; " +
             std::to_string(n) + " bytes not sent");
        return;
      }
      pollfd pf{master_, POLLIN | POLLOUT, 0};
      if (poll(&pf, 1, static_cast<int>(std::ceil(left * 1000))) > 0 && (pf.revents & POLLIN)) ReadOutput();
      continue;
    }
    if (w <= 0) return;  // the program has ended: what it read is all it gets
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void Pty::Escape() {
  Send("\x1b");
  if (!WaitInputRead()) Fail("Pty::Escape: the program did not read the Escape");
}

void Pty::MouseMove(int row, int col) {
  int b = held_ & 1 ? 0 : held_ & 2 ? 1 : held_ & 4 ? 2 : 3;
  Send("\x1b[<" + std::to_string(32 + b) + ";" + std::to_string(Left() + col) + ";" +
       std::to_string(Top() + row) + "M");
}

void Pty::MouseDown(int row, int col, int button) {
  held_ |= 1 << button;
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(Left() + col) + ";" + std::to_string(Top() + row) +
       "M");
}

void Pty::MouseUp(int row, int col, int button) {
  held_ &= ~(1 << button);
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(Left() + col) + ";" + std::to_string(Top() + row) +
       "m");
}

void Pty::Click(int row, int col, int button) {
  MouseDown(row, col, button);
  // Read on its own, so the program sees the button down before it goes up.
  if (!WaitInputRead()) Fail("Pty::Click: the program did not read the press");
  MouseUp(row, col, button);
}

void Pty::Tap(int row, int col, int button) {
  const std::string at = std::to_string(button) + ";" + std::to_string(Left() + col) + ";" + std::to_string(Top() + row);
  Send("\x1b[<" + at + "M\x1b[<" + at + "m");
}

void Pty::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  vt_.Resize(rows, cols);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

void Pty::Signal(int sig) {
  if (!exited_ && pid_ > 0) kill(pid_, sig);
}

void Pty::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  eof_ = true;
}

bool Pty::Exited() {
  Pump(0);
  return exited_;
}

int Pty::WaitExit(double seconds) {
  const double end = MonotonicSeconds() + seconds * TimeScale();
  while (!(exited_ && eof_) && MonotonicSeconds() < end) PumpOnce(end);
  if (!exited_) Reap(false);
  return exited_ ? status_ : -1;
}

}  // namespace tarn::test
