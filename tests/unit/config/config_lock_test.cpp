// One TARNSET per TARNVIK.INI: the lock between two holders in one process
// and across processes, a holder that is killed, and where no lock can be made.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/config_lock.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

using test::TempDir;

// What Acquire answered, in words, so a failed expectation reads plainly.
std::string Answer(const Result<ConfigLock::State>& r) {
  if (!r) return "no lock possible: " + r.error().reason;
  return *r == ConfigLock::State::Held ? "held" : "in use";
}

TEST(ConfigLock, SecondHolderIsToldWhoHasIt) {
  TempDir t;
  const std::string ini = t.Str("TARNVIK.INI");
  ConfigLock a, b;
  ASSERT_EQ(Answer(a.Acquire(ini)), "held");
  EXPECT_TRUE(a.held());
  EXPECT_EQ(Answer(a.Acquire(ini)), "held");  // again: still ours
  EXPECT_EQ(Answer(b.Acquire(ini)), "in use");
  EXPECT_FALSE(b.held());
  EXPECT_EQ(b.holder(), static_cast<long>(getpid()));
  // Where it runs and since when, as the holder wrote them under its id.
  const char* tty = ttyname(0) ? ttyname(0) : ttyname(1) ? ttyname(1) : ttyname(2) ? ttyname(2) : "no terminal";
  EXPECT_EQ(b.holderTerminal(), tty);
  EXPECT_EQ(t.Read("TARNVIK.LCK").substr(0, t.Read("TARNVIK.LCK").find('\n')), std::to_string(getpid()));
  EXPECT_EQ(b.holderStarted().size(), 19u) << b.holderStarted();  // 2026-12-21 08:30:15
  EXPECT_EQ(ConfigInUseMessage(b), "TARNVIK.INI is in use by another TARNSET (process " + std::to_string(getpid()) +
                                       " on " + tty + ", started " + b.holderStarted() + ")");
  // Let go: the lock file goes, and the next one takes the lock.
  EXPECT_TRUE(a.Release().ok());
  EXPECT_FALSE(t.Has("TARNVIK.LCK"));
  EXPECT_EQ(Answer(b.Acquire(ini)), "held");
  EXPECT_TRUE(t.Has("TARNVIK.LCK"));
  // Another directory's TARNVIK.INI is another lock.
  t.Mkdir("OTHER");
  EXPECT_EQ(Answer(a.Acquire(t.Str("OTHER/TARNVIK.INI"))), "held");
}

TEST(ConfigLock, TheMessageSaysWhatTheLockFileTells) {
  struct Case {
    std::string file, message;
  } cases[] = {
      {"4242\n/dev/pts/3\n2026-12-21 08:30:15\n", " (process 4242 on /dev/pts/3, started 2026-12-21 08:30:15)"},
      {"4242\n", " (process 4242)"},  // an older TARNSET's file
      {"", ""},
      {"4242\n/dev/\x1b[2Jpts/3\n\n", " (process 4242 on /dev/[2Jpts/3)"},  // control bytes dropped
  };
  for (const Case& c : cases) {
    TempDir t;
    ConfigLock a, b;
    ASSERT_EQ(Answer(a.Acquire(t.Str("TARNVIK.INI"))), "held");
    int fd = open(t.Str("TARNVIK.LCK").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.file.data(), c.file.size()), static_cast<ssize_t>(c.file.size()));
    close(fd);
    ASSERT_EQ(Answer(b.Acquire(t.Str("TARNVIK.INI"))), "in use");
    EXPECT_EQ(ConfigInUseMessage(b), "TARNVIK.INI is in use by another TARNSET" + c.message) << c.file;
  }
}

// Starts a child that takes the lock and waits; returns its pid once held.
pid_t HolderProcess(const std::string& ini) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    ConfigLock lock;
    char ok = Answer(lock.Acquire(ini)) == "held" ? 'y' : 'n';
    [[maybe_unused]] ssize_t w = write(ready[1], &ok, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 0;
  ssize_t r = read(ready[0], &ok, 1);
  close(ready[0]);
  return r == 1 && ok == 'y' ? pid : -1;
}

TEST(ConfigLock, HeldByAnotherProcessUntilItIsKilled) {
  for (int sig : {SIGKILL, SIGTERM}) {
    TempDir t;
    const std::string ini = t.Str("TARNVIK.INI");
    pid_t pid = HolderProcess(ini);
    ASSERT_GT(pid, 0);
    ConfigLock mine;
    EXPECT_EQ(Answer(mine.Acquire(ini)), "in use");
    EXPECT_EQ(mine.holder(), static_cast<long>(pid));
    kill(pid, sig);
    waitpid(pid, nullptr, 0);
    // Nothing stale is left to block the next run, though the file stays.
    EXPECT_TRUE(t.Has("TARNVIK.LCK"));
    EXPECT_EQ(Answer(mine.Acquire(ini)), "held") << strsignal(sig);
    EXPECT_EQ(t.Read("TARNVIK.LCK").rfind(std::to_string(getpid()) + "\n", 0), 0u) << t.Read("TARNVIK.LCK");
  }
}

// A TARNSET of another user holds the lock file we may not write: still in
// use, and ours to take once that run is over.
TEST(ConfigLock, LockOfAnotherUserIsSeen) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
  TempDir t;
  chmod(t.Str().c_str(), 0755);
  const std::string ini = t.Str("TARNVIK.INI");
  auto asNobody = [&] {
    pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
      ConfigLock lock;
      auto s = lock.Acquire(ini);
      _exit(s && *s == ConfigLock::State::InUse && lock.holder() == static_cast<long>(getppid()) ? 1
            : !s                                                                                ? 2
                                                                                                : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  {
    ConfigLock mine;
    ASSERT_EQ(Answer(mine.Acquire(ini)), "held");
    EXPECT_EQ(asNobody(), 1) << "the other user sees the lock and its holder";
  }
  // A file left by a killed run of ours: no one holds it any more.
  t.Write("TARNVIK.LCK", "123\n");
  chmod(t.Str("TARNVIK.LCK").c_str(), 0644);
  EXPECT_EQ(asNobody(), 2) << "a stale file of another user blocks nothing";
}

TEST(ConfigLock, NoLockWhereNoneCanBeMade) {
  TempDir t;
  ConfigLock lock;
  auto missing = lock.Acquire(t.Str("MISSING/TARNVIK.INI"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_FALSE(missing.error().reason.empty());
  // A lock file that is no file is not used either (a FIFO would block).
  t.Mkdir("DIR/TARNVIK.LCK");
  EXPECT_FALSE(lock.Acquire(t.Str("DIR/TARNVIK.INI")).ok());
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace tarn
