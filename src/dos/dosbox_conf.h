#pragma once
// The drives a DOSBox 0.74 configuration file gives its DOS: the [autoexec]
// lines run as DOSBox's shell runs them, each mount and imgmount taken or
// refused as DOSBox takes or refuses it, so TARNSET sees the drives the
// doors see.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarn {

// The largest DOSBox configuration TARNSET reads or edits: a real one is a
// few dozen kilobytes; anything this large is another file named by mistake.
constexpr size_t kMaxDosboxConfigBytes = 1 << 20;

enum class MountKind {
  Directory,    // mount X DIR (also -t floppy)
  CdDirectory,  // mount X DIR -t cdrom
  CdImage,      // imgmount X IMAGE -t iso / -t cdrom (an ISO 9660 image or a CUE sheet)
  Unusable,     // mounted by DOSBox, but nothing TARNSET can read (a FAT disk image, a CD it cannot read)
};

struct EmulatorMount {
  char letter = 0;           // 'A'..'Y'
  std::string hostPath;      // absolute, normalised
  MountKind kind = MountKind::Directory;
  std::string label;         // a directory's label as DOSBox keeps it (may be empty)
  std::string why;           // Unusable: what the drive is and why TARNSET cannot read it
  bool relative = false;     // given relative to the directory DOSBox starts in
  int line = 0;              // line number in the file
};

// A line worth saying something about: a mount DOSBox refuses, or one that
// depends on where DOSBox is started.
struct MountNote {
  int line = 0;
  std::string text;
};

struct EmulatorDrives {
  std::string file;                   // the configuration file, as resolved
  std::vector<EmulatorMount> mounts;  // at most one per letter
  std::vector<MountNote> notes;
};

// What DOSBox finds on the host when it runs a mount line.
class MountProbe {
 public:
  enum class Path { Missing, Directory, Other };
  enum class Image { Refused, Readable, Unreadable };
  virtual ~MountProbe() = default;
  virtual Path Kind(const std::string& path) const = 0;
  // A CD image as DOSBox mounts it: refused (no ISO 9660 or CUE sheet),
  // readable by TARNSET, or mounted by DOSBox but not readable by TARNSET
  // (*why says so).
  virtual Image CdImage(const std::string& path, std::string* why) const = 0;
  // Whether DOSBox mounts a FAT disk image (a floppy, or a hard disk whose
  // geometry it works out itself when `autoGeometry`).
  virtual bool FatImage(const std::string& path, bool autoGeometry) const = 0;
};

// The host's own files.
const MountProbe& HostMountProbe();

// The lines (0-based) DOSBox runs as its AUTOEXEC.BAT: those of every
// [autoexec] section, a heading it does not know leaving them in it, less
// blank lines and comments.
std::vector<size_t> AutoexecLines(std::string_view text);

// The [autoexec] lines of `text` as DOSBox runs them. `cwd` is where DOSBox
// is taken to start (relative paths begin there), `home` expands "~".
EmulatorDrives ParseDosboxConfig(std::string_view text, const std::string& cwd, const std::string& home,
                                 const MountProbe& probe = HostMountProbe());

// Reads and parses the file. A file that is missing, unreadable, not a
// regular file, not text, larger than any configuration, or giving no drive
// TARNSET can use is a failure (errno, or EINVAL for what the file holds)
// whose reason names the file.
Result<EmulatorDrives> ReadDosboxConfig(const std::string& path, const std::string& cwd, const std::string& home,
                                        const MountProbe& probe = HostMountProbe());

}  // namespace tarn
