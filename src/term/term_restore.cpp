#include "term/term_restore.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/exit_files.h"

namespace tarn::term {
namespace {

// What the handlers need, filled before arming. Nothing else is global.
struct Restore {
  volatile sig_atomic_t armed = 0;
  int in = -1, out = -1;
  termios saved{};
  char seq[512];
  size_t seqLen = 0;
  int savedStderr = -1;
};
Restore g;

volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gResume = 0;
bool gInstalled = false;
bool gHangupIgnored = false;  // SIGHUP came ignored (nohup): it stays so
bool gAtExit = false;

constexpr int kTerminate[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gOld[NSIG];

void WriteAll(int fd, const char* p, size_t n) {
  int waits = 0;
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN && waits++ < 20) {  // a full output queue: wait a little
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 100);
      continue;
    }
    if (w <= 0) return;  // a terminal that is gone: nothing more to do
    p += w;
    n -= static_cast<size_t>(w);
  }
}

long MonoMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Ask for the device attributes and read until the answer: whatever the
// terminal sent before it (mouse reports, keys) is read with it and dropped.
// A terminal that does not answer costs half a second at most.
void Drain(int in, int out) {
  static const char kQuery[] = "\x1b[c";
  WriteAll(out, kQuery, sizeof kQuery - 1);
  long deadline = MonoMs() + 500;
  int st = 0;  // 1 ESC, 2 ESC [, 3 ESC [ ? and parameters
  char buf[256];
  for (;;) {
    long left = deadline - MonoMs();
    if (left <= 0) break;
    pollfd p{in, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) break;
    ssize_t n = read(in, buf, sizeof buf);
    if (n <= 0) break;
    bool done = false;
    for (ssize_t i = 0; i < n && !done; ++i) {
      char c = buf[i];
      if (c == 27) st = 1;
      else if (st == 1) st = c == '[' ? 2 : 0;
      else if (st == 2) st = c == '?' ? 3 : 0;
      else if (st == 3) {
        if (c == 'c') done = true;
        else if (!((c >= '0' && c <= '9') || c == ';')) st = 0;
      }
    }
    if (done) break;
  }
  tcflush(in, TCIFLUSH);
}

void Unblock(int sig) {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, sig);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
}

void OnTerminate(int sig) {
  RestoreTerminal(true);
  RemoveFilesAtTerminate();
  // Die of the signal, as the shell expects.
  signal(sig, SIG_DFL);
  Unblock(sig);
  raise(sig);
}

void OnCrash(int sig, siginfo_t* info, void*) {
  int e = errno;
  RestoreTerminal(false);
  sigaction(sig, &gOld[sig], nullptr);
  // A fault returns to the faulting instruction, which faults again under
  // the previous action (core dump, sanitizer report); a sent signal is sent
  // again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
  errno = e;
}

void OnStop(int);

void SetHandler(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OnStop(int) {
  int e = errno;
  bool wasArmed = g.armed;
  RestoreTerminal(false);
  signal(SIGTSTP, SIG_DFL);
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stopped here until SIGCONT
  SetHandler(SIGTSTP, OnStop, SA_RESTART);
  if (wasArmed) gResume = 1;
  errno = e;
}

void OnResize(int) { gResize = 1; }
void OnContinue(int) { gResume = 1; }

void AtExit() { RestoreTerminal(true); }

}  // namespace

void ArmRestore(int inFd, int outFd, const termios& saved, std::string_view sequence, int savedStderr) {
  g.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g.in = inFd;
  g.out = outFd;
  g.saved = saved;
  g.seqLen = sequence.size() < sizeof g.seq ? sequence.size() : sizeof g.seq;
  std::memcpy(g.seq, sequence.data(), g.seqLen);
  g.savedStderr = savedStderr;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g.armed = 1;
}

bool RestoreArmed() { return g.armed != 0; }

void RestoreTerminal(bool drain) {
  if (!g.armed) return;
  g.armed = 0;
  int e = errno;
  WriteAll(g.out, g.seq, g.seqLen);
  if (drain) Drain(g.in, g.out);
  tcflush(g.in, TCIFLUSH);
  tcsetattr(g.in, TCSANOW, &g.saved);
  if (g.savedStderr >= 0) dup2(g.savedStderr, 2);
  errno = e;
}

void InstallSignalHandlers() {
  if (!gAtExit) {
    std::atexit(AtExit);
    gAtExit = true;
  }
  if (gInstalled) return;
  struct sigaction hup;
  gHangupIgnored = sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_IGN;
  for (int sig : kTerminate)
    if (!(sig == SIGHUP && gHangupIgnored)) SetHandler(sig, OnTerminate, 0);
  for (int sig : kCrash) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    sigaction(sig, &sa, &gOld[sig]);
  }
  SetHandler(SIGTSTP, OnStop, SA_RESTART);
  SetHandler(SIGWINCH, OnResize, SA_RESTART);
  SetHandler(SIGCONT, OnContinue, SA_RESTART);
  gInstalled = true;
}

void RemoveSignalHandlers() {
  if (!gInstalled) return;
  for (int sig : kTerminate) signal(sig, sig == SIGHUP && gHangupIgnored ? SIG_IGN : SIG_DFL);
  for (int sig : kCrash) sigaction(sig, &gOld[sig], nullptr);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  gInstalled = false;
}

void IgnoreInterrupts(bool ignore) {
  if (ignore) {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTSTP, SIG_DFL);  // stop along with the program in the foreground
  } else if (gInstalled) {
    SetHandler(SIGINT, OnTerminate, 0);
    SetHandler(SIGQUIT, OnTerminate, 0);
    SetHandler(SIGTSTP, OnStop, SA_RESTART);
  }
}

bool HangupIgnored() { return gHangupIgnored; }

bool TakeResize() {
  if (!gResize) return false;
  gResize = 0;
  return true;
}

bool TakeResume() {
  if (!gResume) return false;
  gResume = 0;
  return true;
}

}  // namespace tarn::term
