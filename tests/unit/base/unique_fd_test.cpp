// The owning descriptor closes exactly once, whoever ends up owning it, and
// keeps errno for the caller; a guard undoes only the steps not dismissed.
#include "base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "base/scope_guard.h"

namespace tarn {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// A number no descriptor has: its close fails with EBADF.
constexpr int kNoSuchFd = 999999;

TEST(UniqueFd, ClosesOnceWhoeverOwnsIt) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  UniqueFd reader(p[0]), writer(p[1]);
  UniqueFd moved = std::move(reader);
  EXPECT_FALSE(reader);
  EXPECT_EQ(moved.get(), p[0]);
  EXPECT_TRUE(writer.Close().ok());
  EXPECT_FALSE(IsOpen(p[1]));
  // The number is free again and the next open takes it: the first owner,
  // closed already, must leave the new descriptor alone.
  UniqueFd next(open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(next.get(), p[1]);
  { UniqueFd gone = std::move(writer); }
  EXPECT_EQ(writer.Close().code(), EBADF);  // nothing left to close
  EXPECT_TRUE(IsOpen(next.get()));
  // Given up, it stays open after its owner is gone.
  int raw = moved.release();
  moved = UniqueFd();
  EXPECT_TRUE(IsOpen(raw));
  UniqueFd again(raw);
}

TEST(UniqueFd, LettingGoKeepsErrnoAndCloseTellsTheFailure) {
  UniqueFd quiet(kNoSuchFd);
  errno = ENOSPC;  // the failure that made the caller give the descriptor up
  quiet.reset();
  EXPECT_EQ(errno, ENOSPC);
  UniqueFd told(kNoSuchFd);
  EXPECT_EQ(told.Close().code(), EBADF);
  EXPECT_FALSE(told);
}

TEST(ScopeGuard, UndoesTheStepsTakenInReverseUnlessDismissed) {
  std::string undone;
  auto steps = [&](bool thirdFails) {
    ScopeGuard first([&] { undone += "1"; });
    ScopeGuard second([&] { undone += "2"; });
    if (thirdFails) throw std::runtime_error("third step");
    second.Dismiss();
    first.Dismiss();
  };
  EXPECT_THROW(steps(true), std::runtime_error);
  EXPECT_EQ(undone, "21");
  undone.clear();
  steps(false);
  EXPECT_EQ(undone, "");
}

}  // namespace
}  // namespace tarn
