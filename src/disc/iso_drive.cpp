#include "disc/iso_drive.h"

#include <algorithm>

#include "dos/dos_date.h"
#include "dos/dos_file.h"
#include "dos/dos_names.h"
#include "dos/dosbox_names.h"
#include "disc/device_label.h"
#include "disc/iso_image.h"
#include "dos/volume_label.h"

namespace tarn {

namespace {

struct IsoNode : DriveNodeData {
  std::shared_ptr<IsoImage> iso;
  IsoEntry entry;  // the entry found, or the directory that would hold it
};

// DOSBox compares this much of a name on a disc.
constexpr size_t kNameLength = 37;

// The first entry on the disc whose name as DOSBox shows it is `name`, in any case.
const IsoEntry* LookupDosbox(const std::vector<IsoEntry>& entries, std::string name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
  for (const IsoEntry& e : entries)
    if (EqualsNoCase(DosboxIsoName(e.ident, e.dir).substr(0, kNameLength), name.substr(0, kNameLength))) return &e;
  return nullptr;
}

const IsoEntry* LookupIso(const std::vector<IsoEntry>& entries, const std::string& name) {
  const IsoEntry* best = nullptr;
  for (const IsoEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (e.name == name) return &e;
    if (EqualsNoCase(e.name, name) && (!best || e.name < best->name)) best = &e;
  }
  return best;
}

}  // namespace

DriveNode IsoDrive::Resolve(const std::vector<std::string>& comps) const {
  DriveNode n;
  n.host = image_;
  auto node = std::make_shared<IsoNode>();
  auto image = IsoImage::Open(image_);
  if (!image) {
    n.error = kDosNotReady;
    return n;
  }
  node->iso = std::move(*image);
  n.data = node;
  node->entry = node->iso->Root();
  if (comps.empty()) {
    n.exists = n.isDir = n.isRoot = true;
    n.time = node->entry.time;
    return n;
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    bool last = i + 1 == comps.size();
    auto list = node->iso->ReadDir(node->entry);
    if (!list) {
      n.error = kDosNotReady;
      return n;
    }
    const IsoEntry* e = dosbox_ ? LookupDosbox(*list, comps[i]) : LookupIso(*list, comps[i]);
    if (!e || (!last && !e->dir)) {
      if (last) {
        n.name = comps[i];
        return n;  // the entry stays the directory that would hold it
      }
      n.error = kDosPathNotFound;
      return n;
    }
    node->entry = *e;
    if (last) {
      n.name = e->name;
      n.exists = true;
      n.isDir = e->dir;
      n.time = e->time;
    }
  }
  return n;
}

Result<std::unique_ptr<DosFile>> IsoDrive::Open(const DriveNode& node, OpenMode mode) const {
  auto iso = std::static_pointer_cast<const IsoNode>(node.data);
  if (mode != OpenMode::Read || !iso) return Failure(kDosAccessDenied);
  std::shared_ptr<IsoImage> image = iso->iso;
  IsoEntry entry = iso->entry;
  uint64_t offset = 0;
  return MakeReadingFile([image, entry, offset](char* buf, size_t n) mutable -> Result<size_t> {
    Result<size_t> got = image->Read(entry, offset, buf, n);
    if (!got) return Failure(kDosReadFault);
    offset += *got;
    return got;
  }, entry.size);
}

Result<std::vector<DirEntry>> IsoDrive::List(const DriveNode& dir, const std::string& pattern) const {
  auto iso = std::static_pointer_cast<const IsoNode>(dir.data);
  if (!iso) return Failure(kDosNotReady);
  auto list = iso->iso->ReadDir(iso->entry);
  if (!list) return Failure(kDosNotReady);
  std::vector<DirEntry> out;
  for (const IsoEntry& ie : *list) {
    DirEntry e;
    if (dosbox_) {
      // DOSBox lists every name, cut as it cuts them, but none starting
      // with a dot in the root; it marks nothing read-only.
      std::string name = DosboxIsoName(ie.ident, ie.dir);
      if ((dir.isRoot && !name.empty() && name[0] == '.') || !DosboxWildMatch(name, pattern)) continue;
      e.name = UpperAscii(name);
      e.attr = (ie.dir ? kAttrDirectory : kAttrArchive) | (ie.hidden ? kAttrHidden : 0);
    } else {
      bool dots = ie.name == "." || ie.name == "..";
      if (dots ? dir.isRoot : !IsValid83(ie.name)) continue;
      e.name = UpperAscii(ie.name);
      if (!DosWildMatch(pattern, e.name)) continue;
      e.attr = kAttrReadOnly | (ie.dir ? kAttrDirectory : kAttrArchive) | (ie.hidden ? kAttrHidden : 0);
    }
    // DOSBox gives a directory the size its record holds.
    e.size = ie.dir && !dosbox_ ? 0 : static_cast<uint32_t>(std::min(ie.size, kMaxDosFileSize));
    SetDosTime(e, ie.time);
    out.push_back(e);
  }
  return out;
}

Result<std::string> IsoDrive::Label() const {
  if (!dosbox_) return IsoLabel(image_);
  auto img = IsoImage::Open(image_);
  if (!img) return Failure(kDosNotReady);
  // MSCDEX hands over 31 of the identifier's 32 characters.
  std::string id = (*img)->VolumeId().substr(0, 31);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return DosboxLabel(id, true);
}

}  // namespace tarn
