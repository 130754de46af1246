#pragma once
// DOS file services on the host's files, through the drive map: drive X is the
// host path in TARNVIK_DRIVE_X (a directory, an ISO image or a mount point)
// or what the DOSBox configuration in TARNVIK_DRIVES mounts as X; without
// TARNVIK_DRIVES, C: is "/" unless TARNVIK_DRIVE_C maps it. Both DOS paths
// (C:\TARNVIK\TARNVIK.INI, TARNVIK.INI, \TARNVIK\X, D:X; "\" and "/" both
// separate) and host paths (anything starting with "/") are accepted. Every
// component is resolved case-insensitively (ASCII letters): an exact match
// first, else the first match in byte order; new files keep the name as
// given. "." and ".." are folded and never climb above a drive's root. A
// drive mapped to an ISO image is read-only: files can be read, anything else
// fails with 5 (access denied). No call ever prompts or prints.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "dos/safe_replace.h"

namespace tarn {

struct DriveNote;

// DOS error numbers as DOS emulators return them.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosAccessDenied = 5,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosWriteProtect = 19,
  kDosNotReady = 21,
  kDosWriteFault = 29,
  kDosReadFault = 30,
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
// last end is fine, any byte value including NUL, any length; a single ^Z as
// the very last byte, the old DOS end-of-text mark, is not part of the
// text); written with CR LF. Writes are buffered. Close tells whether the
// file did all it was asked: every write reached the file, every read
// reached the end of the file (a read fault ends reading like the end).
class DosFile {
 public:
  virtual ~DosFile() = default;
  // false at the end of the file, and after a read fault (Close tells which).
  [[nodiscard]] virtual bool ReadLine(std::string& line) = 0;
  virtual bool Eof() = 0;
  // Up to `most` bytes as they are, from where reading stands; a read fault
  // is its DOS error. A file open for writing gives none.
  virtual Result<std::string> ReadBytes(size_t most) {
    (void)most;
    return Failure(kDosAccessDenied);
  }
  virtual Status WriteLine(const std::string& line) = 0;  // appends CR LF
  virtual Status Write(const std::string& bytes) = 0;
  // Flushes; the DOS error of the first write or read that failed.
  virtual Status Close() = 0;
};

enum class OpenMode { Read, Write, Append };

class DosFs {
 public:
  // env: how to read TARNVIK_DRIVE_X; cwd: the host working directory.
  DosFs(std::function<std::optional<std::string>(const std::string&)> env, std::string cwd);
  ~DosFs();

  // Host path for a DOS or host path, existing components matched as above
  // and the rest as given; nullopt for an unmapped drive or a path inside an
  // ISO image.
  std::optional<std::string> HostPath(const std::string& path) const;
  // DOS form of a host path, when a mapped drive holds it.
  std::optional<std::string> DosPath(const std::string& hostPath) const;
  // Host path a drive letter maps to; nullopt when unmapped.
  std::optional<std::string> DriveRoot(char letter) const;

  // Whether the drives TARNVIK_DRIVES names could be read; the reason of a
  // failure names the file: a program must not go on with other drives than
  // the doors'.
  Status DrivesRead() const;
  // What the DOSBox configuration's lines leave to say: mounts DOSBox
  // refuses, relative paths, drives TARNSET cannot use.
  const std::vector<DriveNote>& DriveNotes() const;
  // Whether DOSBox mounts the drive (its names and rules apply there).
  bool EmulatorDrive(char letter) const;
  // The host path of the DOSBox configuration the drives come from; empty
  // without TARNVIK_DRIVES.
  const std::string& EmulatorConfig() const;

  // Whether DOS can see the working directory: a mapped drive holds it.
  // When none does, CurrentDrive and CurrentDir give C:\ in its place.
  bool WorkingDirMapped() const;
  const std::string& WorkingDir() const;  // the host working directory

  char CurrentDrive() const;       // 'C' ...
  std::string CurrentDir() const;  // "\TARNVIK" (upper case, backslashes), "\" at the root

  bool Exists(const std::string& path) const;  // a file or directory; never a prompt
  // What the path names when it exists but is no regular file, links
  // followed: "a directory", "a FIFO", "a device" or "a socket"; empty for a
  // regular file or a missing one. Never opens it, so it never blocks.
  std::string NonRegularKind(const std::string& path) const;
  // Read: 2 missing, 3 no such directory, 5 a directory. Write creates or
  // truncates, Append creates or appends. 21 for a drive that is gone.
  Result<std::unique_ptr<DosFile>> Open(const std::string& path, OpenMode mode);
  Status Delete(const std::string& path);  // files only (5 for a directory)
  // Also into another directory of the same drive; 17 across drives, 5 when
  // `to` exists (as DOS, never overwrites; a change of case only is fine).
  Status Rename(const std::string& from, const std::string& to);

  // Directory search: DOS wildcards on 8.3 names (see DosWildMatch), entries
  // in a fixed order: "." and ".." first (never in a root), then byte order
  // of the upper-cased name. Plain and read-only files always match; hidden,
  // system and directory entries only when their bits are in the mask. Mask 8
  // alone gives the volume label entry only (name with a dot after the eighth
  // character); 8 with other bits puts it first in a root search when the
  // pattern matches it. Host names that are no valid 8.3 name, and entries
  // that are neither files nor directories, are not listed. The entries,
  // or the DOS error: 2 for an empty pattern or an empty name part, 3 for a
  // missing directory or an unmapped drive, 18 when nothing matched (also:
  // no label for mask 8), 21 when the drive's directory, image or device is
  // gone or unreadable.
  Result<std::vector<DirEntry>> FindAll(const std::string& pattern, int attrMask) const;

  // How SafeReplace treats what it replaces.
  struct ReplaceOptions {
    // Also keep the old file as keepPrefix + "01" ... + "99", the first name
    // no file has in any case (a save over another program's change).
    std::string keepPrefix;
    // A symbolic link in the file's place is followed to the file it names
    // (only a link of this user, of root or of that file's owner: another
    // user's link is refused); without, the link itself is replaced.
    bool followLink = true;
  };
  // Replaces `path` whole: writes `tmpName` in the same directory, checks,
  // flushes and syncs it, keeps the old file as `backupName` (if given; a
  // hard link, or a copy where links are not supported; made under a name
  // of its own and then put in place, so a failed save leaves the old
  // backup) and renames the new file into place atomically, keeping the old
  // owner and permissions. `tmpName` and `backupName` are names (a
  // directory part is ignored), matched case-insensitively like any path.
  // On failure the temporary file is removed, the old file and its backup
  // are untouched and the failure's reason says why ("TARNVIK.INI not
  // saved: ...").
  Result<Replaced> SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                               const std::string& backupName, const ReplaceOptions& options);
  Result<Replaced> SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                               const std::string& backupName) {
    return SafeReplace(path, contents, tmpName, backupName, ReplaceOptions());
  }
  // The host file a path names for writing: through a symbolic link only
  // where SafeReplace follows one (see ReplaceOptions::followLink); the
  // reason names the link otherwise. A missing file: where it would be.
  Result<std::string> FileToWrite(const std::string& path) const;

  // Volume label of a drive: an ISO image's primary volume identifier; for
  // the mount point of a block device the device's primary volume identifier
  // (ISO 9660) or libblkid's label; a plain directory has none. The label
  // (empty when the drive has none), or 3 for an unmapped drive, 21 when its
  // image or device is gone or unreadable. Drive 0 or '@': the current drive.
  Result<std::string> VolumeLabel(char drive) const;

  // The seam for tests: every step of SafeReplace and every line or chunk
  // read from a file opened for reading is told to it first (see FileStep);
  // a DOS error makes that step fail. A read that fails ends the file there,
  // and Close tells the fault.
  FileHook faultHook;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn
