#pragma once
// Volume labels of what a drive can be mapped to: an ISO 9660 image, or a
// block device found through the mount table.
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// Trailing blanks removed, at most 11 characters (what DOS keeps).
std::string TrimLabel(std::string_view raw);

// The source of the file system mounted at `mountPoint` (the last mount
// there wins), from the text of /proc/self/mountinfo. Octal escapes (\040)
// are decoded.
std::optional<std::string> MountSource(std::string_view mountinfo, const std::string& mountPoint);

// Label of an ISO 9660 image file or device: its primary volume descriptor.
// Returns a DOS error: 0 (label may be empty), 21 when the file cannot be
// read or holds no ISO 9660 file system.
int IsoLabel(const std::string& path, std::string& label);

// Label of a block device: the primary volume descriptor for ISO 9660,
// libblkid's LABEL for other file systems. Returns 0 (label may be empty)
// or 21 when the device cannot be read at all.
int DeviceLabel(const std::string& device, std::string& label);

}  // namespace tarn
