#include "config/config_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "base/unique_fd.h"
#include "host/exit_files.h"

namespace tarn {

namespace {

std::string LockPathFor(const std::string& iniPath) {
  size_t slash = iniPath.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : iniPath.substr(0, slash);
  if (dir.empty()) dir = "/";
  return (dir == "/" ? std::string() : dir) + "/" + kConfigLockName;
}

Status SetLock(int fd, short type) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return Failure(errno);
  }
  return {};
}

// The terminal this process runs on, for the lock file: the first of its
// standard descriptors that is one.
std::string OwnTerminal() {
  for (int fd = 0; fd <= 2; ++fd)
    if (const char* name = ::ttyname(fd)) return name;
  return "no terminal";
}

std::string StartedNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  char buf[32] = {};
  if (!::localtime_r(&now, &tm) || std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0) return {};
  return buf;
}

// A line of another process's file, for a message: printable bytes only, and
// not a novel.
std::string Tame(std::string_view line) {
  std::string out;
  for (char c : line.substr(0, 64))
    if (c >= 32 && c < 127) out += c;
  return out;
}

}  // namespace

Result<ConfigLock::State> ConfigLock::Acquire(const std::string& iniPath) {
  std::string path = LockPathFor(iniPath);
  if (fd_ && path == path_) return State::Held;
  // Whether the old lock file went or not, that lock is let go.
  (void)Release();
  holder_ = 0;
  path_ = path;
  // A lock file removed by its holder between our open and our lock is
  // no longer the one others lock: try again on the new one.
  for (int attempt = 0; attempt < 5; ++attempt) {
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    if (!fd && (errno == EACCES || errno == EPERM)) return HeldByOtherUser(errno);
    if (!fd) return Failure(errno, std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
      return Failure(EINVAL, std::string(kConfigLockName) + " is not a regular file");
    if (Status locked = SetLock(fd.get(), F_WRLCK); !locked) {
      int e = locked.error().code;
      if (e == EAGAIN || e == EACCES) {
        ReadHolder(fd.get());
        return State::InUse;
      }
      return Failure(e, std::strerror(e));
    }
    struct stat now;
    if (::stat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
    std::string who = std::to_string(static_cast<long>(::getpid())) + "\n" + OwnTerminal() + "\n" + StartedNow() + "\n";
    // These only name the holder in the other TARNSET's message; without
    // them that message says "another TARNSET" alone.
    if (::ftruncate(fd.get(), 0) == 0) {
      [[maybe_unused]] ssize_t w = ::pwrite(fd.get(), who.data(), who.size(), 0);
    }
    fd_ = std::move(fd);
    // A SIGTERM or SIGHUP runs no destructor. A path too long to be kept
    // for it only leaves the lock file behind, which blocks no one.
    (void)RemoveAtTerminate(path_);
    return State::Held;
  }
  return Failure(EAGAIN, "the lock file keeps changing");
}

// Another user's lock file, which we may read but not lock: it is in use
// when its holder's lock is on it, else it was left by a killed run.
Result<ConfigLock::State> ConfigLock::HeldByOtherUser(int openError) {
  UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd) {
    struct stat st;
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd.get(), F_OFD_GETLK, &fl) == 0 &&
        fl.l_type != F_UNLCK) {
      ReadHolder(fd.get());
      return State::InUse;
    }
  }
  return Failure(openError, std::strerror(openError));
}

Status ConfigLock::Release() {
  if (!fd_) return {};
  // Removed while still held, so no one can take the old file after us
  // (Acquire checks that the name still leads to the file it locked).
  ForgetAtTerminate(path_);
  Status removed;
  if (::unlink(path_.c_str()) != 0) removed = Failure(errno, std::strerror(errno));
  fd_.reset();  // nothing written through it that a close could lose
  return removed;
}

void ConfigLock::ReadHolder(int fd) {
  holder_ = 0;
  holderTerminal_.clear();
  holderStarted_.clear();
  char buf[256] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return;
  std::string_view text(buf, static_cast<size_t>(n));
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && holder_ < 100000000; ++i)
    holder_ = holder_ * 10 + (text[i] - '0');
  // Then the terminal and the start time, a line each (a lock file of an
  // older TARNSET has the process id alone).
  std::string_view lines[3];
  for (std::string_view& line : lines) {
    size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  holderTerminal_ = Tame(lines[1]);
  holderStarted_ = Tame(lines[2]);
}

std::string ConfigInUseMessage(long holder, const std::string& terminal, const std::string& started) {
  std::string where;
  if (holder > 0) where = "process " + std::to_string(holder);
  if (!terminal.empty()) where += (where.empty() ? "on " : " on ") + terminal;
  if (!started.empty()) where += (where.empty() ? "started " : ", started ") + started;
  std::string m = "TARNVIK.INI is in use by another TARNSET";
  if (!where.empty()) m += " (" + where + ")";
  return m;
}

}  // namespace tarn
