#pragma once
// Drives of discs (ISO 9660 images, CUE sheets, CD devices) and the labels of
// mounted block devices need libiso9660, libcdio and libblkid. They live in
// disc/, which a program registers here when it reads discs (tarnset does);
// without it (TVKLIST) those libraries are never linked, an image drive is a
// drive that is not ready and a device's label cannot be read.
#include <memory>
#include <string>

#include "base/result.h"

namespace tarn {

class Drive;

enum class CdImageKind {
  None,        // no CD image DOSBox mounts: no primary volume descriptor, no CUE sheet
  Readable,    // one TARNSET reads
  Unreadable,  // one DOSBox mounts but TARNSET cannot read (an audio CD, a CUE sheet libcdio refuses)
};

struct DiscKinds {
  // The drive of an ISO 9660 image, CUE sheet or CD device; dosbox: as DOSBox mounts it.
  std::unique_ptr<Drive> (*imageDrive)(const std::string& image, bool dosbox);
  // What `path` is as a CD image; *why says what cannot be read.
  CdImageKind (*probeImage)(const std::string& path, std::string* why);
  // The label of a block device (may be empty), or DOS error 21.
  Result<std::string> (*deviceLabel)(const std::string& device);
};

// Set once at start-up, before the first DosFs; every DosFs of the process uses it.
void UseDiscKinds(const DiscKinds* kinds);

// What the DOS file services use for discs: the registered kinds, or the
// stand-ins of a program that reads none.
std::unique_ptr<Drive> MakeImageDrive(const std::string& image, bool dosbox);
CdImageKind ProbeCdImage(const std::string& path, std::string* why);
Result<std::string> DeviceLabel(const std::string& device);

}  // namespace tarn
