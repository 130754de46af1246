#pragma once
// Volume labels of what a drive can be mapped to: an ISO 9660 image, or a
// block device found through the mount table.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tarn {

// Trailing blanks removed, at most 11 characters (what DOS keeps).
std::string TrimLabel(std::string_view raw);

// The source of the file system mounted at `mountPoint` (the last mount
// there wins), from the text of /proc/self/mountinfo. Octal escapes (\040)
// are decoded.
std::optional<std::string> MountSource(std::string_view mountinfo, const std::string& mountPoint);

// Label of an ISO 9660 image file or device: its primary volume descriptor
// (may be empty), or DOS error 21 when the file cannot be read or holds no
// ISO 9660 file system.
Result<std::string> IsoLabel(const std::string& path);

// Label of a block device: the primary volume descriptor for ISO 9660,
// libblkid's LABEL for other file systems (may be empty), or DOS error 21
// when the device cannot be read at all.
Result<std::string> DeviceLabel(const std::string& device);

}  // namespace tarn
