#include "dos/volume_label.h"

#include <blkid.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "dos/dosfs.h"
#include "dos/iso_image.h"

namespace tarn {

std::string TrimLabel(std::string_view raw) {
  std::string s(raw);
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (s.size() > 11) s.resize(11);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

namespace {

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> MountSource(std::string_view mountinfo, const std::string& mountPoint) {
  std::optional<std::string> found;
  std::istringstream in{std::string(mountinfo)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<std::string> fields;
    std::string w;
    while (f >> w) fields.push_back(w);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    if (fields.size() < 7 || Unescape(fields[4]) != mountPoint) continue;
    for (size_t i = 6; i + 2 < fields.size(); ++i) {
      if (fields[i] == "-") {
        found = Unescape(fields[i + 2]);
        break;
      }
    }
  }
  return found;
}

Result<std::string> IsoLabel(const std::string& path) {
  auto img = IsoImage::Open(path);
  if (!img) return Failure(kDosNotReady);
  return TrimLabel((*img)->VolumeId());
}

Result<std::string> DeviceLabel(const std::string& device) {
  auto img = IsoImage::Open(device);
  if (img) return TrimLabel((*img)->VolumeId());
  if (img.error().code == kNoIso9660) {  // readable, but another file system
    blkid_probe pr = blkid_new_probe_from_filename(device.c_str());
    if (!pr) return Failure(kDosNotReady);
    std::string label;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE);
    if (blkid_do_safeprobe(pr) == 0) {
      const char* value = nullptr;
      if (blkid_probe_lookup_value(pr, "LABEL", &value, nullptr) == 0 && value) label = TrimLabel(value);
    }
    blkid_free_probe(pr);
    return label;
  }
  // Not allowed to read the device itself: libblkid's cache may still know it.
  char* value = blkid_get_tag_value(nullptr, "LABEL", device.c_str());
  if (!value) return Failure(kDosNotReady);
  std::string label = TrimLabel(value);
  std::free(value);
  return label;
}

}  // namespace tarn
