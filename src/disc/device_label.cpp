/*
 * Reads volume labels, trying the ISO 9660 descriptor first; for a device, libblkid then probes
 * for another file system, or is asked by device name if the open failed otherwise.
 */
#include "disc/device_label.h"

#include <blkid.h>

#include <cstdlib>

#include "disc/iso_image.h"
#include "dos/dosfs.h"
#include "dos/volume_label.h"

namespace tarn {

Result<std::string> IsoLabel(const std::string& path) {
  auto img = IsoImage::Open(path);
  // Here even a readable file without ISO 9660 counts as not ready.
  if (!img) return Failure(kDosNotReady);
  return TrimLabel((*img)->VolumeId());
}

Result<std::string> ReadDeviceLabel(const std::string& device) {
  auto img = IsoImage::Open(device);
  if (img) return TrimLabel((*img)->VolumeId());
  if (img.error().code == kNoIso9660) {  // readable, but another file system
    blkid_probe pr = blkid_new_probe_from_filename(device.c_str());
    if (!pr) return Failure(kDosNotReady);
    std::string label;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    // Any nonzero result, nothing found or an ambiguous match included, leaves the label empty and
    // still succeeds.
    if (blkid_do_safeprobe(pr) == 0) {
      const char* value = nullptr;
      // The probe owns value, so it is copied into label before the probe is freed.
      if (blkid_probe_lookup_value(pr, "LABEL", &value, nullptr) == 0 && value) label = TrimLabel(value);
    }
    blkid_free_probe(pr);
    return label;
  }
  // Not allowed to read the device itself: libblkid's cache may still know it.
  char* value = blkid_get_tag_value(nullptr, "LABEL", device.c_str());
  if (!value) return Failure(kDosNotReady);
  std::string label = TrimLabel(value);
  // This string, unlike the probe's, is the caller's to free.
  std::free(value);
  return label;
}

}  // namespace tarn
