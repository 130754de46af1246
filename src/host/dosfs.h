#pragma once
// DOS file services on the host's files, through the drive map: drive X is the
// host path in TARNVIK_DRIVE_X (a directory, an ISO image or a mount point),
// C: is "/" when nothing is set. Both DOS paths (C:\TARNVIK\TARNVIK.INI) and
// host paths (/srv/bbs/TARNVIK.INI) are accepted; every component is resolved
// case-insensitively (exact match first), new files keep the name as given.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

// DOS error numbers as DOS emulators return them.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosAccessDenied = 5,
  kDosNoMoreFiles = 18,
  kDosNotReady = 21,
  kDosWriteFault = 29,
  kDosDiskFull = 39,
};

// DOS attribute bits.
enum : int {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct DirEntry {
  std::string name;  // 8.3, upper case, e.g. "README.TXT"
  int attr = 0;
  int year = 1980, month = 1, day = 1;       // local time
  int hour = 0, minute = 0, second = 0;      // seconds rounded down to even
  uint32_t size = 0;
};

// An open file. Lines are read with CR LF, LF or CR as their end (a missing
// last end is fine, any byte value, any length); written with CR LF.
class DosFile {
 public:
  virtual ~DosFile() = default;
  virtual bool ReadLine(std::string& line) = 0;  // false at end of file
  virtual bool Eof() = 0;
  virtual bool WriteLine(const std::string& line) = 0;  // appends CR LF
  virtual bool Write(const std::string& bytes) = 0;
  virtual bool Close() = 0;  // flushes; false when the data did not reach the file
};

enum class OpenMode { Read, Write, Append };

class DosFs {
 public:
  // env: how to read TARNVIK_DRIVE_X; cwd: the host working directory.
  DosFs(std::function<std::optional<std::string>(const std::string&)> env, std::string cwd);
  ~DosFs();

  // Host path for a DOS or host path; nullopt for an unmapped drive.
  std::optional<std::string> HostPath(const std::string& path) const;
  // DOS form of a host path, when a mapped drive holds it.
  std::optional<std::string> DosPath(const std::string& hostPath) const;
  // Host path a drive letter maps to; nullopt when unmapped.
  std::optional<std::string> DriveRoot(char letter) const;

  char CurrentDrive() const;       // 'C' ...
  std::string CurrentDir() const;  // "\TARNVIK" (upper case, backslashes)

  bool Exists(const std::string& path) const;  // never a prompt
  std::unique_ptr<DosFile> Open(const std::string& path, OpenMode mode, int* error = nullptr);
  bool Delete(const std::string& path, int* error = nullptr);
  bool Rename(const std::string& from, const std::string& to, int* error = nullptr);

  // Directory search: DOS wildcards on 8.3 names, attribute mask, entries in
  // byte order of the upper-cased name. Returns a DOS error (0, 2, 3, 18, 21).
  int FindAll(const std::string& pattern, int attrMask, std::vector<DirEntry>& out) const;

  // Replaces `path` whole: writes `tmpName` in the same directory, checks,
  // flushes and syncs it, keeps the old file as `backupName` (if given) and
  // renames the new file into place atomically, keeping the old permissions.
  // On failure the old file is untouched and *message says why.
  bool SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                   const std::string& backupName, std::string* message);

  // Volume label of a drive (ISO image, block device, or none for a plain
  // directory). Returns a DOS error; label empty when the drive has none.
  int VolumeLabel(char drive, std::string& label) const;

  // Fault injection for tests: called before each step of SafeReplace with
  // the step's name ("create", "write", "sync", "rename"); returning a DOS
  // error makes that step fail.
  std::function<int(const std::string& step)> faultHook;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn
