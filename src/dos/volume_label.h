#pragma once
// Volume labels: the form DOS keeps, and the block device behind a mount
// point (whose label the disc kinds read, see disc_kinds.h).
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

}  // namespace tarn
