#pragma once
// A file descriptor with one owner, closed exactly once: when the owner goes,
// or by Close where the close's own answer matters (after writing: on NFS and
// with quotas a write's data can first fail there).
#include <unistd.h>

#include <cerrno>

#include "base/result.h"

namespace tarn {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Gives the descriptor up without closing it.
  [[nodiscard]] int release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

  // Closes the one held, without looking at the close's answer (for a
  // descriptor that was only read, or whose writes were checked by Close
  // already), and takes `fd`. errno stays as it was, so a caller can still
  // report the failure that made it give the descriptor up.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) {
      int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

  // Closes now and says whether the close worked (code: errno). Never
  // retried: on Linux the descriptor is gone even when close fails.
  Status Close() {
    int fd = release();
    if (fd < 0) return Failure(EBADF);
    if (::close(fd) != 0) return Failure(errno);
    return {};
  }

 private:
  int fd_ = -1;
};

}  // namespace tarn
