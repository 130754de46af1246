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


// Why a file in the lock file's place is not used, or empty for a plain
// file with one name (a second name could be any file at all, which taking
// the lock would truncate).
std::string NotALockFile(const std::string& path, const struct stat& st) {
  const char* kind = S_ISDIR(st.st_mode)                          ? "a directory"
                     : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                     : !S_ISREG(st.st_mode)                       ? "no plain file"
                                                                  : nullptr;
  if (kind) return path + " is " + kind + ", not a lock file; remove it to go on";
  if (st.st_nlink > 1) return path + " has other names (hard links), so it is not used as a lock file; remove it to go on";
  return std::string();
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
    // Never through a link, never blocking on a FIFO, never a terminal made ours.
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666));
    if (!fd) {
      int e = errno;
      if (e == EACCES || e == EPERM) return HeldByOtherUser(e);
      if (e == ELOOP) return Failure(e, path_ + " is a symbolic link; no lock is taken through a link: remove it to go on");
      if (e == EISDIR) return Failure(e, path_ + " is a directory, not a lock file; remove it to go on");
      return Failure(e, "No lock file can be made as " + path_ + ": " + std::strerror(e));
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return Failure(errno, path_ + ": " + std::strerror(errno));
    if (std::string why = NotALockFile(path_, st); !why.empty()) return Failure(EINVAL, why);
    if (Status locked = SetLock(fd.get(), F_WRLCK); !locked) {
      int e = locked.error().code;
      if (e == EAGAIN || e == EACCES) {
        ReadHolder(fd.get());
        return State::InUse;
      }
      return Failure(e, "No lock can be taken on " + path_ + ": " + std::strerror(e));
    }
    struct stat now;
    if (::lstat(path_.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) continue;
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
  return Failure(EAGAIN, path_ + " keeps changing; no lock is taken");
}

// We may not open the lock file for writing: another user's TARNSET holds
// it (in use), or it is another user's file that no one holds, which is not
// ours to take over, or the directory lets no lock file be made.
Result<ConfigLock::State> ConfigLock::HeldByOtherUser(int openError) {
  UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT)
      return Failure(openError, "No lock file can be made as " + path_ + ": " + std::strerror(openError));
    return Failure(openError, path_ + " cannot be opened: " + std::strerror(openError));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Failure(errno, path_ + ": " + std::strerror(errno));
  if (std::string why = NotALockFile(path_, st); !why.empty()) return Failure(EINVAL, why);
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd.get(), F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) {
    ReadHolder(fd.get());
    return State::InUse;
  }
  return Failure(openError, path_ + " is another user's, left by a TARNSET no longer running, and may not be taken "
                                    "over; remove it to go on");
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
