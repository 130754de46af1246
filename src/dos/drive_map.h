#pragma once
// The drive map: DOS drive X is the host path in TARNVIK_DRIVE_X (a
// directory, an ISO 9660 image or device, or a mount point); C: is "/" when
// TARNVIK_DRIVE_C is not set. The current drive is the mapped directory that
// holds the working directory (longest match), else C:.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

enum class DriveKind { Unmapped, Directory, Image, Gone };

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

  char CurrentDrive() const { return current_; }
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
  std::array<std::string, 26> roots_;  // empty: unmapped
  char current_ = 'C';
  std::vector<std::string> currentRest_;
};

}  // namespace tarn
