/*
 * Runs a child program and blocks until it ends. SpawnAndWait builds the argument and environment
 * arrays, with Environment merging the caller's entries over the inherited ones, then sets spawn
 * attributes that undo this process's signal set-up in the child, and finally folds the wait
 * status into one number. The arrays only borrow their text, so the strings behind them must stay
 * alive and unmoved until the spawn call returns.
 */
#include "term/run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/scope_guard.h"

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
    // Names are compared with their '=' included, so an added PATH=/x replaces PATH=/bin but
    // leaves PATHS=/y alone.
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
  std::vector<std::string> envStrings = Environment(env);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attr;
  if (int e = posix_spawnattr_init(&attr); e != 0) return Failure(e, std::strerror(e));
  ScopeGuard destroy([&attr] { posix_spawnattr_destroy(&attr); });
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, unlike a caught one, so the defaults have to be
  // asked for.
  for (int sig : kHandled)
    if (!(sig == SIGHUP && hangupIgnored)) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  // glibc reports a failed exec here, as the spawn's own error.
  int e = program.find('/') != std::string::npos
              ? posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data())
              : posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data());
  if (e != 0) return Failure(e, std::strerror(e));
  int status = 0;
  // A signal handler can interrupt the wait; returning then would leave the child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Failure(errno, std::strerror(errno));
  }
  // Exit status 3 gives 3; death by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tarn
