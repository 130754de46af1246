#pragma once
// Read-only view of an ISO 9660 image (or a CD device): a file of 2048-byte
// sectors through libiso9660, a CUE sheet and its BIN files through libcdio,
// or a raw image of 2352- or 2336-byte sectors as DOSBox reads one. The
// primary volume descriptor and directories with their on-disc names and
// recorded dates, exactly as DOS sees them (no Joliet, no Rock Ridge).
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "dos/disc_kinds.h"

namespace tarn {

// Why an image that can be read is no image: the file holds no ISO 9660
// file system.
constexpr int kNoIso9660 = EMEDIUMTYPE;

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
  // The image, or errno: why the file cannot be read, or kNoIso9660 when
  // it can but holds no ISO 9660 file system.
  static Result<std::unique_ptr<IsoImage>> Open(const std::string& path);
  ~IsoImage();
  IsoImage(const IsoImage&) = delete;
  IsoImage& operator=(const IsoImage&) = delete;

  // Primary volume identifier, trailing blanks removed (may be empty).
  std::string VolumeId() const;
  const IsoEntry& Root() const { return root_; }
  // Entries of a directory in on-disc order, "." and ".." included (named
  // so); a read error or a damaged directory is EIO.
  Result<std::vector<IsoEntry>> ReadDir(const IsoEntry& dir) const;
  // Up to n bytes of a file from offset (0 past its end); EIO on a read error.
  Result<size_t> Read(const IsoEntry& file, uint64_t offset, char* buf, size_t n) const;

 private:
  IsoImage() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  IsoEntry root_;
};

// Sends libcdio's messages nowhere (they would land on the screen).
void QuietCdio();

// What `path` is as a CD image; *why says what TARNSET cannot read.
CdImageKind ProbeIsoImage(const std::string& path, std::string* why);

}  // namespace tarn
