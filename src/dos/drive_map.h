#pragma once
// The drive map: DOS drive X is the host path in TARNVIK_DRIVE_X (a
// directory, an ISO 9660 image or device, or a mount point), or what the
// DOSBox configuration named by TARNVIK_DRIVES mounts as X (TARNVIK_DRIVE_X
// wins); without TARNVIK_DRIVES, C: is "/" unless TARNVIK_DRIVE_C maps it. The current drive is the mapped
// directory that holds the working directory (longest match), else C:.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace tarn {

enum class DriveKind { Unmapped, Directory, Image, Gone, Unusable };

// Something the DOSBox configuration's lines leave to say: a mount DOSBox
// refuses, a relative path, a drive TARNSET cannot use.
struct DriveNote {
  std::string file;
  int line = 0;
  std::string text;
};

// Where a drive comes from: TARNVIK_DRIVE_X, or a DOSBox mount line.
enum class DriveSource { Variable, DosboxDisk, DosboxCd, DosboxImage, DosboxUnusable };

constexpr int kDriveLetters = 26;  // A: to Z:

// Lexically normalised components of a host path ("." and ".." folded,
// never above the root); a relative path is taken from `cwd`.
std::vector<std::string> HostComponents(const std::string& path, const std::string& cwd = "/");
std::string JoinHost(const std::vector<std::string>& comps);  // "/" for none

class DriveMap {
 public:
  DriveMap(const std::function<std::optional<std::string>(const std::string&)>& env, const std::string& cwd);

  // Host path of a drive as configured (absolute, normalised).
  std::optional<std::string> Root(char letter) const;
  // What the drive is right now: images and directories can come and go (a
  // directory DOSBox mounted that is now a file is gone).
  DriveKind Kind(char letter) const;
  DriveSource Source(char letter) const;
  // A DOSBox directory drive's label as DOSBox keeps it.
  std::string EmulatorLabel(char letter) const;
  // Whether the DOSBox configuration TARNVIK_DRIVES names gave drives (fine
  // when it is unset); the reason of a failure names the file. The program
  // must not go on with a drive map the doors do not share.
  const Status& DrivesRead() const { return drivesRead_; }
  const std::vector<DriveNote>& Notes() const { return notes_; }
  // The DOSBox configuration file the drives come from (empty for none).
  const std::string& EmulatorConfig() const { return config_; }

  char CurrentDrive() const { return current_; }
  // Whether a mapped directory drive holds the working directory at all
  // (when none does, C:\ stands in for it).
  bool WorkingDirMapped() const { return mapped_; }
  // Components (real host names) of the working directory below the current
  // drive's root.
  const std::vector<std::string>& CurrentComponents() const { return currentRest_; }

  struct Located {
    char drive;
    std::vector<std::string> rest;  // components below the drive's root
  };
  // The mapped directory drive that holds an absolute host path (longest match).
  std::optional<Located> Locate(const std::string& hostPath) const;

 private:
  struct Mapped {
    std::string root;  // empty: unmapped
    DriveSource source = DriveSource::Variable;
    std::string label;
  };
  const Mapped* At(char letter) const;

  std::array<Mapped, kDriveLetters> drives_;
  Status drivesRead_;
  std::vector<DriveNote> notes_;
  std::string config_;
  char current_ = 'C';
  bool mapped_ = false;
  std::vector<std::string> currentRest_;
};

}  // namespace tarn
