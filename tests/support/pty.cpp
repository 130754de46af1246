#include "support/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "console/console.h"
#include "console/cp437.h"

namespace tarn::test {
namespace {

double Mono() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

}  // namespace

std::string Utf8(std::string_view cp437) { return tarn::Cp437ToUtf8(cp437); }

Pty::Pty(std::vector<std::string> args, std::vector<std::string> env, PtyOptions opt)
    : vt_(opt.rows, opt.cols), altScreen_(opt.altScreen) {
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
    if (!opt.controllingTerminal) {
      // A new session has no controlling terminal: /dev/tty cannot be
      // opened. The child of a fork is no group leader, so setsid works.
      pid_t child = fork();
      if (child < 0) _exit(125);
      if (child > 0) {
        int st = 0;
        while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
      }
      if (setsid() < 0) _exit(125);
    }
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
}

Pty::~Pty() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
}

void Pty::Reap(bool wait) {
  if (exited_ || pid_ <= 0) return;
  int st = 0;
  pid_t r = waitpid(pid_, &st, wait ? 0 : WNOHANG);
  if (r == pid_) {
    exited_ = true;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
}

void Pty::Pump(double seconds) {
  double end = Mono() + seconds;
  for (;;) {
    if (eof_) {
      Reap(false);
      if (exited_) return;
      double left = end - Mono();
      if (left <= 0) return;
      usleep(static_cast<useconds_t>(std::min(left, 0.01) * 1e6));
      continue;
    }
    double left = end - Mono();
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, left > 0 ? static_cast<int>(left * 1000) + 1 : 0);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) {
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        output_.append(buf, static_cast<size_t>(n));
        FeedTerminal(std::string_view(buf, static_cast<size_t>(n)));
        // The emulated terminal's answers (device attributes) go back.
        std::string reply = vt_.TakeReplies();
        if (!reply.empty()) Send(reply);
        continue;  // more may be waiting
      }
      if (n < 0 && errno == EINTR) continue;
      eof_ = true;  // every slave closed: the program ended
      continue;
    }
    Reap(false);
    return;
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

std::string Pty::AreaText() const {
  std::string all;
  for (int r = 1; r <= kRows; ++r) all += Text(r, 1, kCols) + "\n";
  return all;
}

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

bool Pty::WaitUntil(const std::function<bool()>& done, double seconds) {
  double end = Mono() + seconds;
  for (;;) {
    if (done()) return true;
    double left = end - Mono();
    if (left <= 0) return false;
    Pump(std::min(left, 0.02));
    if (exited_ && eof_) return done();
  }
}

bool Pty::WaitFor(const std::string& text, double seconds) {
  return WaitUntil([&] { return Contains(text); }, seconds);
}

bool Pty::WaitGone(const std::string& text, double seconds) {
  return WaitUntil([&] { return !Contains(text); }, seconds);
}

void Pty::Send(std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(master_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      Pump(0.01);
      continue;
    }
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void Pty::Escape() {
  Send("\x1b");
  Settle(0.15);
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
  Settle(0.05);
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

void Pty::Settle(double seconds) { Pump(seconds); }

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
  double end = Mono() + seconds;
  while (!(exited_ && eof_)) {
    double left = end - Mono();
    if (left <= 0) break;
    Pump(std::min(left, 0.05));
  }
  if (!exited_) Reap(false);
  return exited_ ? status_ : -1;
}

}  // namespace tarn::test
