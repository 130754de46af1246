#include "config/config_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/exit_files.h"

namespace tarn {

namespace {

std::string LockPathFor(const std::string& iniPath) {
  size_t slash = iniPath.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : iniPath.substr(0, slash);
  if (dir.empty()) dir = "/";
  return (dir == "/" ? std::string() : dir) + "/" + kConfigLockName;
}

bool SetLock(int fd, short type) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

long ReadHolder(int fd) {
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9' && pid < 100000000; ++i) pid = pid * 10 + (buf[i] - '0');
  return pid;
}

}  // namespace

ConfigLock::State ConfigLock::Acquire(const std::string& iniPath) {
  std::string path = LockPathFor(iniPath);
  if (fd_ >= 0 && path == path_) return State::Held;
  Release();
  holder_ = 0;
  error_.clear();
  path_ = path;
  // A lock file removed by its holder between our open and our lock is
  // no longer the one others lock: try again on the new one.
  for (int attempt = 0; attempt < 5; ++attempt) {
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) return HeldByOtherUser();
    if (fd < 0) {
      error_ = std::strerror(errno);
      return State::Unavailable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error_ = std::string(kConfigLockName) + " is not a regular file";
      ::close(fd);
      return State::Unavailable;
    }
    if (!SetLock(fd, F_WRLCK)) {
      int e = errno;
      if (e == EAGAIN || e == EACCES) {
        holder_ = ReadHolder(fd);
        ::close(fd);
        return State::InUse;
      }
      error_ = std::strerror(e);
      ::close(fd);
      return State::Unavailable;
    }
    struct stat now;
    if (::stat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
      ::close(fd);
      continue;
    }
    std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    RemoveAtTerminate(path_);  // a SIGTERM or SIGHUP runs no destructor
    return State::Held;
  }
  error_ = "the lock file keeps changing";
  return State::Unavailable;
}

// Another user's lock file, which we may read but not lock: it is in use
// when its holder's lock is on it, else it was left by a killed run.
ConfigLock::State ConfigLock::HeldByOtherUser() {
  int e = errno;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    struct stat st;
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 &&
        fl.l_type != F_UNLCK) {
      holder_ = ReadHolder(fd);
      ::close(fd);
      return State::InUse;
    }
    ::close(fd);
  }
  error_ = std::strerror(e);
  return State::Unavailable;
}

void ConfigLock::Release() {
  if (fd_ < 0) return;
  // Removed while still held, so no one can take the old file after us
  // (Acquire checks that the name still leads to the file it locked).
  ForgetAtTerminate(path_);
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::string ConfigInUseMessage(long holder) {
  std::string m = "TARNVIK.INI is in use by another TARNSET";
  if (holder > 0) m += " (process " + std::to_string(holder) + ")";
  return m;
}

}  // namespace tarn
