#include "term/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace tarn {
namespace {

// The signals the terminal host handles or ignores while the screen is up
// or while another program runs.
constexpr int kHandled[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGPIPE};

// "NAME=" of an environment entry; empty for one without '='.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=') + 1); }

std::vector<std::string> Environment(const std::vector<std::string>& added) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const auto& add : added)
      if (NameOf(entry) == NameOf(add)) replaced = true;
    if (!replaced) out.emplace_back(entry);
  }
  out.insert(out.end(), added.begin(), added.end());
  return out;
}

}  // namespace

Result<int> SpawnAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, bool hangupIgnored) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The environment is made here, not in the child: after fork only
  // async-signal-safe calls are sound while the audio thread runs.
  std::vector<std::string> envStrings = Environment(env);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A close-on-exec pipe tells a program that ran from one that never started.
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) pipefd[0] = pipefd[1] = -1;
  pid_t pid = fork();
  if (pid == 0) {
    for (int sig : kHandled) signal(sig, SIG_DFL);
    if (hangupIgnored) signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (program.find('/') != std::string::npos)
      execve(program.c_str(), argv.data(), envp.data());
    else
      execvpe(program.c_str(), argv.data(), envp.data());
    int e = errno;
    if (pipefd[1] >= 0) (void)!write(pipefd[1], &e, sizeof e);
    _exit(127);
  }
  int forkError = errno;
  Result<int> result = Failure(forkError, std::strerror(forkError));
  if (pid > 0) {
    if (pipefd[1] >= 0) close(pipefd[1]);
    pipefd[1] = -1;
    int childErr = 0;
    bool startFailed = false;
    if (pipefd[0] >= 0) {
      ssize_t n;
      do n = read(pipefd[0], &childErr, sizeof childErr);
      while (n < 0 && errno == EINTR);
      startFailed = n == static_cast<ssize_t>(sizeof childErr);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (startFailed) result = Failure(childErr, std::strerror(childErr));
    else result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  for (int fd : pipefd)
    if (fd >= 0) close(fd);
  return result;
}

}  // namespace tarn
