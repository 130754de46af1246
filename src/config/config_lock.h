#pragma once
// One TARNSET at a time on a TARNVIK.INI: an exclusive advisory lock on
// TARNVIK.LCK beside the file. It is an open-file-description lock, so it
// ends with the process however the process ends (a killed run leaves
// nothing that blocks the next one), and it holds within one process too.
// The holder's process id, terminal and start time are written into the
// lock file (one a line, the id first) for the message.
#include <string>

#include "base/result.h"
#include "base/unique_fd.h"

namespace tarn {

class ConfigLock {
 public:
  enum class State {
    Held,   // this object holds the lock
    InUse,  // another holds it (also another user's, whose file we may only read);
            // holder() names the process when known
  };

  ConfigLock() = default;
  // The end of the run: a lock file left behind blocks no one, as the lock
  // itself ends with the descriptor.
  ~ConfigLock() { (void)Release(); }
  ConfigLock(const ConfigLock&) = delete;
  ConfigLock& operator=(const ConfigLock&) = delete;

  // Takes the lock for the host file `iniPath` (its directory holds the lock
  // file) without waiting. Held again when already held for the same file.
  // The lock file is never opened through a link; a plain file of ours that
  // no one holds (left by a killed run) is simply taken. A failure (errno,
  // and why in words, naming the lock file) means it cannot be used: a
  // link, a FIFO, a directory or a file with other names in its place,
  // another user's file no one holds, a directory where none can be made.
  Result<State> Acquire(const std::string& iniPath);
  // Removes the lock file and lets go; nothing when not held. The lock is
  // gone either way; a failure says the file could not be removed.
  Status Release();

  bool held() const { return static_cast<bool>(fd_); }
  long holder() const { return holder_; }  // after InUse: process id, 0 when unknown
  // After InUse: the holder's terminal and when it took the lock, as it wrote
  // them; empty when the file does not say.
  const std::string& holderTerminal() const { return holderTerminal_; }
  const std::string& holderStarted() const { return holderStarted_; }
  const std::string& lockPath() const { return path_; }

 private:
  Result<State> HeldByOtherUser(int openError);

  UniqueFd fd_;
  void ReadHolder(int fd);

  long holder_ = 0;
  std::string holderTerminal_, holderStarted_;
  std::string path_;
};

// The lock file's name beside TARNVIK.INI.
inline constexpr const char* kConfigLockName = "TARNVIK.LCK";

// "TARNVIK.INI is in use by another TARNSET (process N on /dev/pts/3, started
// 2026-12-21 08:30:15)", so a sysop finds a detached session; what is not
// known is left out, the parenthesis too when nothing is.
std::string ConfigInUseMessage(long holder, const std::string& terminal = {}, const std::string& started = {});
inline std::string ConfigInUseMessage(const ConfigLock& lock) {
  return ConfigInUseMessage(lock.holder(), lock.holderTerminal(), lock.holderStarted());
}

}  // namespace tarn
