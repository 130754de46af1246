// One TARNSET per TARNVIK.INI: the lock between two holders in one process
// and across processes, a holder that is killed, and where no lock can be made.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>

#include <functional>

#include "config/config_file.h"
#include "config/config_lock.h"
#include "session/session.h"
#include "support/program_run.h"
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

// Runs `f` as a user no one has, in a child: what it answered (at most 511
// bytes), or "no second user" when that user could not be had.
std::string AsAnotherUser(const std::function<std::string()>& f) {
  uid_t other = 4242;
  while (getpwuid(other)) ++other;
  auto* answer = static_cast<char*>(mmap(nullptr, 512, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (answer == MAP_FAILED) return "no shared memory";
  std::snprintf(answer, 512, "no second user");
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) == 0 && setresgid(other, other, other) == 0 && setresuid(other, other, other) == 0)
      std::snprintf(answer, 512, "%s", f().c_str());
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  std::string got = answer;
  munmap(answer, 512);
  return got;
}

// A TARNSET of another user holds the lock file we may not write: still in
// use. A file of another user's that no one holds is not ours to take over:
// the reason says so and what to do; nothing is skipped in silence.
TEST(ConfigLock, LockOfAnotherUserIsSeen) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user";
  TempDir t;
  const std::string ini = t.Str("TARNVIK.INI");
  const std::string mine = std::to_string(getpid());
  auto tryLock = [&] {
    ConfigLock lock;
    auto s = lock.Acquire(ini);
    if (!s) return "refused: " + s.error().reason;
    return std::string(*s == ConfigLock::State::Held ? "held" : "in use by " + std::to_string(lock.holder()));
  };
  // A directory where the other user can make no lock file.
  chmod(t.Str().c_str(), 0755);
  EXPECT_EQ(AsAnotherUser(tryLock), "refused: No lock file can be made as " + t.Str("TARNVIK.LCK") +
                                        ": Permission denied");
  chmod(t.Str().c_str(), 0777);
  {
    ConfigLock held;
    ASSERT_EQ(Answer(held.Acquire(ini)), "held");
    chmod(t.Str("TARNVIK.LCK").c_str(), 0644);
    EXPECT_EQ(AsAnotherUser(tryLock), "in use by " + mine) << "the other user sees the lock and its holder";
  }
  // A file left by a killed run of ours: no one holds it any more.
  t.Write("TARNVIK.LCK", "123\n");
  chmod(t.Str("TARNVIK.LCK").c_str(), 0644);
  EXPECT_EQ(AsAnotherUser(tryLock), "refused: " + t.Str("TARNVIK.LCK") +
                                        " is another user's, left by a TARNSET no longer running, and may not be "
                                        "taken over; remove it to go on");
  EXPECT_EQ(t.Read("TARNVIK.LCK"), "123\n");
  // One the other user may write is simply taken, as a stale file of theirs.
  chmod(t.Str("TARNVIK.LCK").c_str(), 0666);
  EXPECT_EQ(AsAnotherUser(tryLock), "held");
}

// What stands in the lock file's place and cannot be used: refused with a
// reason, never opened through a link, never blocking, nothing it leads to
// touched.
TEST(ConfigLock, WhatCannotBeALockFileIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    const char* says;
  } cases[] = {
      {"a link to a file", [](const TempDir& t) {
         t.Write("VICTIM", "precious\n");
         ASSERT_EQ(symlink(t.Str("VICTIM").c_str(), t.Str("TARNVIK.LCK").c_str()), 0);
       }, "TARNVIK.LCK is a symbolic link; no lock is taken through a link: remove it to go on"},
      {"a link to nowhere", [](const TempDir& t) { ASSERT_EQ(symlink(t.Str("NEW").c_str(), t.Str("TARNVIK.LCK").c_str()), 0); },
       "TARNVIK.LCK is a symbolic link"},
      {"a FIFO", [](const TempDir& t) { mkfifo(t.Str("TARNVIK.LCK").c_str(), 0666); },
       "TARNVIK.LCK is a FIFO, not a lock file; remove it to go on"},
      {"a directory", [](const TempDir& t) { t.Mkdir("TARNVIK.LCK"); },
       "TARNVIK.LCK is a directory, not a lock file; remove it to go on"},
      {"a file with a second name", [](const TempDir& t) {
         t.Write("VICTIM", "precious\n");
         ASSERT_EQ(link(t.Str("VICTIM").c_str(), t.Str("TARNVIK.LCK").c_str()), 0);
       }, "TARNVIK.LCK has other names (hard links), so it is not used as a lock file"},
  };
  for (const Case& c : cases) {
    TempDir t;
    c.make(t);
    ConfigLock lock;
    auto got = lock.Acquire(t.Str("TARNVIK.INI"));
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_NE(got.error().reason.find(c.says), std::string::npos) << c.what << ": " << got.error().reason;
    EXPECT_FALSE(lock.held()) << c.what;
    EXPECT_FALSE(t.Has("NEW")) << c.what << ": created through the link";
    if (t.Has("VICTIM")) {
      EXPECT_EQ(t.Read("VICTIM"), "precious\n") << c.what;
    }
  }
  TempDir t;
  auto missing = ConfigLock().Acquire(t.Str("MISSING/TARNVIK.INI"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ENOENT);
}

// The run's lock: taken, refused with the reason the run ends on, or, for a
// program directory that does not exist, left to the later checks.
TEST(ConfigLock, TheRunsLockIsNeverSkippedInSilence) {
  test::ProgramRun p;
  const std::filesystem::path dir = p.host.Dir() / "TARNVIK";
  EXPECT_TRUE(LockConfig(p.run.config).ok());
  Session& second = p.NextRun();
  Status inUse = LockConfig(second.config);
  ASSERT_FALSE(inUse.ok());
  EXPECT_EQ(inUse.error().reason, ConfigInUseMessage(second.config.lock));
  EXPECT_EQ(second.config.lock.holder(), static_cast<long>(getpid()));
  (void)p.run.config.lock.Release();
  // What cannot be a lock file ends the run with its reason.
  Session& third = p.NextRun();
  std::filesystem::remove(dir / "TARNVIK.LCK");
  std::filesystem::create_symlink("/nonexistent", dir / "TARNVIK.LCK");
  Status link = LockConfig(third.config);
  ASSERT_FALSE(link.ok());
  EXPECT_NE(link.error().reason.find("is a symbolic link"), std::string::npos) << link.error().reason;
  std::filesystem::remove(dir / "TARNVIK.LCK");
  Session& fourth = p.NextRun();
  fourth.config.ConfigPath = "C:\\NOWHERE\\TARNVIK.INI";
  EXPECT_TRUE(LockConfig(fourth.config).ok()) << "no directory, no file to guard";
}

}  // namespace
}  // namespace tarn
