#pragma once
// Labels of what a drive can be mapped to: an ISO 9660 image, or a block
// device found through the mount table.
#include <string>

#include "base/result.h"

namespace tarn {

// Label of an ISO 9660 image file or device: its primary volume descriptor
// (may be empty), or DOS error 21 when the file cannot be read or holds no
// ISO 9660 file system.
Result<std::string> IsoLabel(const std::string& path);

// Label of a block device: the primary volume descriptor for ISO 9660,
// libblkid's LABEL for other file systems (may be empty), or DOS error 21
// when the device cannot be read at all.
Result<std::string> ReadDeviceLabel(const std::string& device);

}  // namespace tarn
