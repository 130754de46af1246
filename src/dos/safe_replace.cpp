#include "dos/safe_replace.h"

#include "base/unique_fd.h"
#include "dos/dos_names.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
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


bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The system calls of a replace, each told to the hook before it is made.
class Steps {
 public:
  explicit Steps(const FileHook& hook) : hook_(hook) {}

  // True, with errno set, when the hook makes the step fail.
  bool Injected(std::string_view step, const std::string& path, const std::string& to = {},
                std::string_view data = {}) const {
    int dos = hook_ ? hook_(FileStep{step, path, to, data}) : 0;
    if (dos != 0) errno = DosToErrno(dos);
    return dos != 0;
  }

  // A new file; a name already there, a link included, is refused.
  UniqueFd Create(const std::string& path, mode_t mode) const {
    if (Injected("create", path)) return UniqueFd();
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  }
  bool Write(int fd, const std::string& path, std::string_view data) const {
    return !Injected("write", path, {}, data) && WriteAll(fd, data.data(), data.size());
  }
  bool Sync(int fd, const std::string& path) const { return !Injected("sync", path) && ::fsync(fd) == 0; }

  enum class Linked { Done, Exists, Unsupported, Failed };
  // A second name for a file; Unsupported where the file system (or the
  // hook) makes none, so the caller copies instead.
  Linked Link(const std::string& from, const std::string& to) const {
    if (Injected("link", from, to)) return Linked::Unsupported;
    if (::link(from.c_str(), to.c_str()) == 0) return Linked::Done;
    if (errno == EEXIST) return Linked::Exists;
    return LinkUnsupported(errno) ? Linked::Unsupported : Linked::Failed;
  }
  bool Rename(const std::string& from, const std::string& to) const {
    return !Injected("rename", from, to) && ::rename(from.c_str(), to.c_str()) == 0;
  }
  // A rename that never replaces a file: EEXIST when `to` is there.
  bool RenameNoReplace(const std::string& from, const std::string& to) const {
    if (Injected("rename", from, to)) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: look first; nothing else writes here
    // while the lock is held.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  bool Unlink(const std::string& path) const { return !Injected("unlink", path) && ::unlink(path.c_str()) == 0; }
  // Removes what an earlier run left under a name this replace uses.
  bool RemoveStale(const std::string& path) const {
    struct stat st;
    return ::lstat(path.c_str(), &st) != 0 || Unlink(path) || errno == ENOENT;
  }
  void SyncDir(const std::string& dir) const {
    if (Injected("syncdir", dir)) return;
    UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d) ::fsync(d.get());
  }

 private:
  const FileHook& hook_;
};

// Gives a file the old file's owner (where we may) and permissions.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Not ours to give away: the group at least, where we may.
    [[maybe_unused]] int r = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// A whole, synced copy of `from` as the new file `to`, where no hard link
// can be made; errno tells why not. A copy cut short is removed.
bool CopyInto(const Steps& steps, const std::string& from, const std::string& to, const struct stat& old) {
  UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!in) return false;
  if (!steps.RemoveStale(to)) return false;
  UniqueFd out = steps.Create(to, 0600);
  if (!out) return false;
  std::vector<char> buf(64 * 1024);
  bool ok = TakeOwnerAndMode(out.get(), old);
  while (ok) {
    ssize_t r = ::read(in.get(), buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    ok = steps.Write(out.get(), to, std::string_view(buf.data(), static_cast<size_t>(r)));
  }
  ok = ok && steps.Sync(out.get(), to);
  int e = errno;
  if (Status closed = out.Close(); !closed && ok) {
    ok = false;
    e = closed.error().code;
  }
  if (!ok) ::unlink(to.c_str());
  errno = e;
  return ok;
}

// One replace under way: its names, the old file, and which of its own files
// are on disk so far, so a step that fails takes back what the steps before
// it did. The steps run in the order SafeReplaceFile calls them.
class Replacement {
 public:
  Replacement(const std::string& dir, const std::string& target, const std::string& tmp, const std::string& backup,
              const FileHook& hook)
      : steps_(hook),
        dir_(dir),
        base_(dir == "/" ? "" : dir),
        target_(target),
        tmp_(tmp),
        backup_(backup),
        targetPath_(In(target)),
        tmpPath_(In(tmp)),
        backupPath_(In(backup)),
        newBackupPath_(In(ScratchName(backup, '~'))),
        oldBackupPath_(In(ScratchName(backup, '$'))),
        copyPath_(In(ScratchName(tmp, '~'))),
        ours_{target, tmp, ScratchName(tmp, '~')} {
    if (!backup.empty()) ours_.insert(ours_.end(), {backup, ScratchName(backup, '~'), ScratchName(backup, '$')});
    // A link in the target's place (the caller chose not to follow it) is
    // replaced as a name; it is no old file to keep.
    hasOld_ = ::lstat(targetPath_.c_str(), &old_) == 0 && !S_ISLNK(old_.st_mode);
  }

  // Names that cannot make a replace, and an old file that may not be replaced.
  Status Refusal() {
    for (size_t i = 0; i < ours_.size(); ++i)
      for (size_t j = i + 1; j < ours_.size(); ++j)
        if (ours_[i].empty() || EqualsNoCase(ours_[i], ours_[j]))
          return Fail(EINVAL, "temporary, backup and file names must differ");
    if (!hasOld_) return {};
    if (!S_ISREG(old_.st_mode)) return Fail(EISDIR, target_ + " is not a file");
    // As DOS and editors do, a file nobody may write is not replaced, even by
    // a user whom the system would let rename over it; nor one this user may
    // not write, which the directory's permissions alone would let go.
    if ((old_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
      return Failure(ErrnoToDos(EACCES), target_ + " is read-only: not saved");
    if (::faccessat(AT_FDCWD, targetPath_.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
      return Failure(ErrnoToDos(EACCES), target_ + " is not writable for you: not saved");
    return {};
  }

  // Other names of the file (a door's directory, say) go on naming the old
  // version once the new one takes this name; our own names do not count.
  void CountOtherNames() {
    if (!hasOld_ || old_.st_nlink <= 1) return;
    done_.otherNames = static_cast<unsigned>(old_.st_nlink - 1);
    for (size_t i = 1; i < ours_.size(); ++i) {
      struct stat st;
      if (done_.otherNames > 0 && ::lstat(In(ours_[i]).c_str(), &st) == 0 && SameFile(st, old_)) --done_.otherNames;
    }
  }

  // Files or links left by an earlier run must not redirect a write.
  Status RemoveStale() {
    for (size_t i = 1; i < ours_.size(); ++i) {
      if (EqualsNoCase(ours_[i], backup_)) continue;
      if (!steps_.RemoveStale(In(ours_[i]))) return Fail(errno, "removing an old " + ours_[i]);
    }
    return {};
  }

  // The new contents whole in the temporary file: written, synced, read back
  // and closed, with the old file's owner and permissions.
  Status WriteTemporary(const std::string& contents) {
    fd_ = steps_.Create(tmpPath_, hasOld_ ? 0600 : 0666);
    if (!fd_) return Fail(errno, "creating " + tmp_);
    tmpMade_ = true;
    if (hasOld_ && !TakeOwnerAndMode(fd_.get(), old_)) return Fail(errno, "setting the permissions of " + tmp_);
    if (!steps_.Write(fd_.get(), tmpPath_, contents)) return Fail(errno, "writing " + tmp_);
    if (!steps_.Sync(fd_.get(), tmpPath_)) return Fail(errno, "syncing " + tmp_);
    if (steps_.Injected("check", tmpPath_) || !ReadBackEquals(fd_.get(), contents))
      return Fail(errno, "checking " + tmp_);
    if (Status closed = fd_.Close(); !closed) return Fail(closed.error().code, "closing " + tmp_);
    return {};
  }

  // The old file also under the first of `keepNames` that is free, never over
  // another file.
  Status KeepOld(const std::vector<std::string>& keepNames) {
    if (!hasOld_ || keepNames.empty()) return {};
    const std::string& first = keepNames.front();
    if (steps_.Injected("keep", targetPath_)) return Fail(errno, "keeping the old file as " + first);
    for (const std::string& name : keepNames) {
      const std::string path = In(name);
      Steps::Linked l = steps_.Link(targetPath_, path);
      if (l == Steps::Linked::Exists) continue;
      if (l == Steps::Linked::Failed) return Fail(errno, "keeping the old file as " + name);
      if (l == Steps::Linked::Unsupported) {
        if (!CopyInto(steps_, targetPath_, copyPath_, old_)) return Fail(errno, "keeping the old file as " + name);
        if (!steps_.RenameNoReplace(copyPath_, path)) {
          int e = errno;
          ::unlink(copyPath_.c_str());
          if (e == EEXIST) continue;
          return Fail(e, "keeping the old file as " + name);
        }
      }
      keptPath_ = path;
      done_.keptAs = name;
      return {};
    }
    return Fail(EEXIST, "keeping the old file: " + first + " to " + keepNames.back() + " are all taken");
  }

  // The old file's backup made under a name of its own, then put in the
  // backup's place; the old backup held meanwhile where it can be.
  Status PlaceBackup() {
    if (!hasOld_ || backup_.empty()) return {};
    if (steps_.Injected("backup", targetPath_, backupPath_)) return Fail(errno, "keeping the old file as " + backup_);
    struct stat bak;
    hadBackup_ = ::lstat(backupPath_.c_str(), &bak) == 0;
    if (hadBackup_ && SameFile(bak, old_)) return {};  // the backup holds this very file already
    Steps::Linked l = steps_.Link(targetPath_, newBackupPath_);
    if (l == Steps::Linked::Exists || l == Steps::Linked::Failed)
      return Fail(errno, "keeping the old file as " + backup_);
    if (l == Steps::Linked::Unsupported && !CopyInto(steps_, targetPath_, newBackupPath_, old_))
      return Fail(errno, "keeping the old file as " + backup_);
    newBackupMade_ = true;
    // Where a second name can be had, the old backup keeps one until the
    // new file is in place, to come back if the last step fails.
    if (hadBackup_ && S_ISREG(bak.st_mode))
      oldBackupHeld_ = steps_.Link(backupPath_, oldBackupPath_) == Steps::Linked::Done;
    if (!steps_.Rename(newBackupPath_, backupPath_)) return Fail(errno, "keeping the old file as " + backup_);
    newBackupMade_ = false;
    backupPlaced_ = true;
    return {};
  }

  // The new file takes the target's name: the save is done.
  Status PutInPlace() {
    if (!steps_.Rename(tmpPath_, targetPath_)) return Fail(errno, "renaming " + tmp_ + " to " + target_);
    tmpMade_ = false;
    // What is left is tidying, not the save.
    if (oldBackupHeld_) (void)steps_.Unlink(oldBackupPath_);
    // Makes the renames durable.
    steps_.SyncDir(dir_);
    return {};
  }

  const Replaced& Done() const { return done_; }

 private:
  std::string In(const std::string& name) const { return base_ + "/" + name; }

  // Takes back what the steps so far did and says why the save failed.
  IoError Fail(int err, const std::string& doing) {
    fd_.reset();
    if (tmpMade_) ::unlink(tmpPath_.c_str());
    if (newBackupMade_) ::unlink(newBackupPath_.c_str());
    if (backupPlaced_) {
      // The old file is still in place; so is its backup again.
      if (oldBackupHeld_)
        ::rename(oldBackupPath_.c_str(), backupPath_.c_str());
      else if (!hadBackup_)
        ::unlink(backupPath_.c_str());
    } else if (oldBackupHeld_) {
      ::unlink(oldBackupPath_.c_str());
    }
    // Nothing was said to be kept: a save that did not happen keeps nothing.
    if (!keptPath_.empty()) ::unlink(keptPath_.c_str());
    std::string why = target_ + " not saved: " + Reason(err) + " (" + doing + ")";
    if (hasOld_) why += "; the old file is unchanged";
    return Failure(ErrnoToDos(err), why);
  }

  const Steps steps_;
  const std::string dir_, base_, target_, tmp_, backup_;
  const std::string targetPath_, tmpPath_, backupPath_;
  // The new backup while it is made, the old one while the new one takes its place.
  const std::string newBackupPath_, oldBackupPath_;
  const std::string copyPath_;     // a kept version while it is copied
  std::vector<std::string> ours_;  // the names this replace uses, the target's first
  struct stat old_ {};
  bool hasOld_ = false;
  UniqueFd fd_;  // the temporary file while it is written
  bool tmpMade_ = false, newBackupMade_ = false, backupPlaced_ = false, hadBackup_ = false, oldBackupHeld_ = false;
  std::string keptPath_;
  Replaced done_;
};

}  // namespace

std::string ScratchName(const std::string& name, char mark) {
  if (name.empty()) return name;
  std::string s = name;
  s.back() = s.back() == mark ? (mark == '~' ? '$' : '~') : mark;
  return s;
}

Result<Replaced> SafeReplaceFile(const std::string& dir, const std::string& target, const std::string& tmp,
                                 const std::string& backup, const std::string& contents,
                                 const std::vector<std::string>& keepNames, const FileHook& hook) {
  EndSignalsHeld held;
  Replacement r(dir, target, tmp, backup, hook);
  // In this order the target's name holds the old file or the new one, whole,
  // at every moment.
  if (Status s = r.Refusal(); !s) return s.error();
  r.CountOtherNames();
  if (Status s = r.RemoveStale(); !s) return s.error();
  if (Status s = r.WriteTemporary(contents); !s) return s.error();
  if (Status s = r.KeepOld(keepNames); !s) return s.error();
  if (Status s = r.PlaceBackup(); !s) return s.error();
  if (Status s = r.PutInPlace(); !s) return s.error();
  return r.Done();
}

}  // namespace tarn
