#pragma once
// The drives a DOSBox configuration file gives its DOS (the format DOSBox,
// DOSBox-X and DOSBox Staging share): the `mount` and `imgmount` lines of its
// [autoexec] section, so TARNSET sees the drives the doors see.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarn {

struct EmulatorMount {
  char letter = 0;        // 'A'..'Z'
  std::string hostPath;   // as written, "~" expanded, relative paths from the file's directory
  bool image = false;     // imgmount of an ISO image (or CD device)
  bool readOnly = false;  // mount -t cdrom: the DOS side cannot write
  std::optional<std::string> label;  // mount -label
  int line = 0;           // line number in the file, for messages
};

// Lines are read as DOSBox runs them: the first mount of a letter holds until
// a `mount -u` of it, a later one is refused. Lines that are no mount we can
// follow (other commands, floppy and hard disk images, overlays) are skipped.
// `home` expands "~"; `baseDir` is where relative paths start. At most one
// mount per letter.
std::vector<EmulatorMount> ParseDosboxConfig(std::string_view text, const std::string& baseDir,
                                             const std::string& home);

// Reads and parses the file. A file that is missing, unreadable, not a
// regular file, not text, larger than any configuration, or mounting nothing
// is a failure (errno, or EINVAL for what the file holds) whose reason names
// the file.
Result<std::vector<EmulatorMount>> ReadDosboxConfig(const std::string& path, const std::string& cwd,
                                                    const std::string& home);

}  // namespace tarn
