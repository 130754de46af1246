#include "dos/safe_replace.h"

#include "base/unique_fd.h"
#include "dos/dos_names.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tarn {

int ErrnoToDos(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY: return 5;
    case EXDEV: return 17;
    case EROFS: return 19;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ESTALE: return 21;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 39;
    default: return 29;  // write fault: an I/O error or anything unforeseen
  }
}

int DosToErrno(int dosError) {
  switch (dosError) {
    case 2: return ENOENT;
    case 3: return ENOTDIR;
    case 5: return EACCES;
    case 17: return EXDEV;
    case 19: return EROFS;
    case 21: return ENOMEDIUM;
    case 39: return ENOSPC;
    default: return EIO;
  }
}

namespace {

std::string Reason(int err) {
  switch (err) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is too large";
    case EACCES:
    case EPERM: return "access denied";
    case EROFS: return "the disk is read-only";
    case EIO: return "a disk error";
    case ENOMEDIUM: return "the drive is not ready";
    case 0: return "the data read back differs";
    default: return std::strerror(err);
  }
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Reads the file back and compares it with what was meant to be written.
bool ReadBackEquals(int fd, const std::string& contents) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  if (static_cast<uint64_t>(st.st_size) != contents.size()) {
    errno = 0;
    return false;
  }
  std::vector<char> buf(64 * 1024);
  size_t off = 0;
  while (off < contents.size()) {
    ssize_t r = ::pread(fd, buf.data(), std::min(buf.size(), contents.size() - off), static_cast<off_t>(off));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = 0;
      return false;
    }
    if (std::memcmp(buf.data(), contents.data() + off, static_cast<size_t>(r)) != 0) {
      errno = 0;
      return false;
    }
    off += static_cast<size_t>(r);
  }
  return true;
}

// A full copy where a hard link cannot be made; errno tells why not.
bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return false;
  UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (!out) return false;
  std::vector<char> buf(64 * 1024);
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in.get(), buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    if (!WriteAll(out.get(), buf.data(), static_cast<size_t>(r))) {
      ok = false;
      break;
    }
  }
  if (ok && ::fsync(out.get()) != 0) ok = false;
  int e = errno;
  if (Status closed = out.Close(); !closed && ok) {
    ok = false;
    e = closed.error().code;
  }
  if (!ok) ::unlink(to.c_str());
  errno = e;
  return ok;
}

bool LinkUnsupported(int err) {
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

// Holds off the signals that end the program while a save is under way, so
// the temporary file is always renamed or removed first; they are delivered
// when the save is over.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

Status SafeReplaceFile(const std::string& dir, const std::string& target, const std::string& tmp,
                       const std::string& backup, const std::string& contents, const SafeReplaceHook& hook) {
  EndSignalsHeld held;
  const std::string base = dir == "/" ? "" : dir;
  const std::string targetPath = base + "/" + target;
  const std::string tmpPath = base + "/" + tmp;
  const std::string backupPath = base + "/" + backup;
  UniqueFd fd;
  bool tmpMade = false;
  struct stat old;
  bool hasOld = ::stat(targetPath.c_str(), &old) == 0;

  auto fail = [&](int err, const std::string& doing) -> Status {
    fd.reset();
    if (tmpMade) ::unlink(tmpPath.c_str());
    std::string why = target + " not saved: " + Reason(err) + " (" + doing + ")";
    if (hasOld) why += "; the old file is unchanged";
    return Failure(ErrnoToDos(err), why);
  };
  // Runs the hook for a step; a nonzero answer is that step's failure.
  auto injected = [&](const char* step) {
    int dos = hook ? hook(step) : 0;
    if (dos != 0) errno = DosToErrno(dos);
    return dos != 0;
  };

  if (tmp.empty() || EqualsNoCase(tmp, target) || (!backup.empty() && EqualsNoCase(backup, target)) ||
      (!backup.empty() && EqualsNoCase(backup, tmp)))
    return fail(EINVAL, "temporary, backup and file names must differ");

  if (hasOld && !S_ISREG(old.st_mode)) return fail(EISDIR, target + " is not a file");
  // As DOS and editors do, a file nobody may write is not replaced, even by
  // a user whom the system would let rename over it.
  if (hasOld && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return Failure(ErrnoToDos(EACCES), target + " is read-only: not saved");

  if (injected("create")) return fail(errno, "creating " + tmp);
  // A file or link left by an earlier run must not redirect the write.
  if (::unlink(tmpPath.c_str()) != 0 && errno != ENOENT) return fail(errno, "removing an old " + tmp);
  fd.reset(::open(tmpPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, hasOld ? 0600 : 0666));
  if (!fd) return fail(errno, "creating " + tmp);
  tmpMade = true;
  if (hasOld) {
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
      // Not ours to give away: the group at least, where we may.
      [[maybe_unused]] int r = ::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno, "setting the permissions of " + tmp);
  }

  if (injected("write") || !WriteAll(fd.get(), contents.data(), contents.size())) return fail(errno, "writing " + tmp);
  if (injected("sync") || ::fsync(fd.get()) != 0) return fail(errno, "syncing " + tmp);
  if (injected("check") || !ReadBackEquals(fd.get(), contents)) return fail(errno, "checking " + tmp);
  if (Status closed = fd.Close(); !closed) return fail(closed.error().code, "closing " + tmp);

  if (hasOld && !backup.empty()) {
    if (injected("backup")) return fail(errno, "keeping the old file as " + backup);
    if (::unlink(backupPath.c_str()) != 0 && errno != ENOENT)
      return fail(errno, "removing the old " + backup);
    bool noLink = injected("link");
    if (noLink || ::link(targetPath.c_str(), backupPath.c_str()) != 0) {
      if (!(noLink || LinkUnsupported(errno)) || !CopyFile(targetPath, backupPath, old.st_mode & 07777))
        return fail(errno, "keeping the old file as " + backup);
    }
  }

  if (injected("rename") || ::rename(tmpPath.c_str(), targetPath.c_str()) != 0)
    return fail(errno, "renaming " + tmp + " to " + target);
  tmpMade = false;

  // Make the rename itself durable. The new file is in place already, so a
  // failure here is not reported as a lost save.
  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd) ::fsync(dirFd.get());
  return {};
}

}  // namespace tarn
