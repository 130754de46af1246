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

enum class DriveKind { Unmapped, Directory, Image, Gone };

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
  // What the drive is right now: images and directories can come and go.
  DriveKind Kind(char letter) const;
  // The label the emulator gives a directory drive (mount -label).
  std::optional<std::string> FixedLabel(char letter) const;
  // The emulator lets DOS read this drive only (mount -t cdrom, imgmount).
  bool ReadOnly(char letter) const;
  // Whether the DOSBox configuration TARNVIK_DRIVES names gave drives (fine
  // when it is unset); the reason of a failure names the file. The program
  // must not go on with a drive map the doors do not share.
  const Status& DrivesRead() const { return drivesRead_; }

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
    std::optional<std::string> label;
    bool readOnly = false;
  };
  const Mapped* At(char letter) const;

  std::array<Mapped, kDriveLetters> drives_;
  Status drivesRead_;
  char current_ = 'C';
  bool mapped_ = false;
  std::vector<std::string> currentRest_;
};

}  // namespace tarn
