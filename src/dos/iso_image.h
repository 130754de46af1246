#pragma once
// Read-only view of an ISO 9660 image (or a CD device): a file of 2048-byte
// sectors through libiso9660, a CUE sheet and its BIN files through libcdio,
// or a raw image of 2352- or 2336-byte sectors as DOSBox reads one. The
// primary volume descriptor and directories with their on-disc names and
// recorded dates, exactly as DOS sees them (no Joliet, no Rock Ridge).
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tarn {

struct IsoExtent {
  uint32_t lsn = 0;
  uint32_t size = 0;
};

struct IsoEntry {
  std::string name;  // on-disc name, ";1" and a trailing dot removed
  std::string ident;  // the identifier as recorded ("." and ".." for the two special ones)
  bool dir = false;
  bool hidden = false;
  uint64_t size = 0;
  std::vector<IsoExtent> extents;
  std::tm time{};  // recording time as the disc holds it
};

class IsoImage {
 public:
  // nullptr when the file cannot be read or holds no ISO 9660 file system.
  // *readable (if given) tells the two apart.
  static std::unique_ptr<IsoImage> Open(const std::string& path, bool* readable = nullptr);
  ~IsoImage();
  IsoImage(const IsoImage&) = delete;
  IsoImage& operator=(const IsoImage&) = delete;

  // Primary volume identifier, trailing blanks removed (may be empty).
  std::string VolumeId() const;
  const IsoEntry& Root() const { return root_; }
  // Entries of a directory in on-disc order, "." and ".." included (named so).
  // false on a read error.
  bool ReadDir(const IsoEntry& dir, std::vector<IsoEntry>& out) const;
  // Up to n bytes of a file from offset; -1 on a read error.
  long Read(const IsoEntry& file, uint64_t offset, char* buf, size_t n) const;

 private:
  IsoImage() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  IsoEntry root_;
};

// Sends libcdio's messages nowhere (they would land on the screen).
void QuietCdio();

enum class CdImageKind {
  None,        // no CD image DOSBox mounts: no primary volume descriptor, no CUE sheet
  Readable,    // one TARNSET reads
  Unreadable,  // one DOSBox mounts but TARNSET cannot read (an audio CD, a CUE sheet libcdio refuses)
};

// What `path` is as a CD image; *why says what TARNSET cannot read.
CdImageKind ProbeCdImage(const std::string& path, std::string* why);

}  // namespace tarn
