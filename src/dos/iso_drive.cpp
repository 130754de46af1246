/*
 * Serves an ISO 9660 image as a read-only DOS drive. Resolve opens the image, walks its
 * directories and stores both the open image and the entry reached in the node's data. Open and
 * List work from that data, so they use the same opened image as the lookup and need a node made
 * by this class.
 */
#include "dos/iso_drive.h"

#include <algorithm>

#include "dos/dos_date.h"
#include "dos/dos_file.h"
#include "dos/dos_names.h"
#include "dos/iso_image.h"
#include "dos/volume_label.h"

namespace tarn {

namespace {

struct IsoNode : DriveNodeData {
  std::shared_ptr<IsoImage> iso;
  IsoEntry entry;  // the entry found, or the directory that would hold it
};

// An exact match wins at once, else the smallest case-insensitive one in byte order. The result
// points into `entries` and is valid only as long as that vector.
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
  // Attached before the walk: node is shared, so later changes to its entry show through n.data.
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
    const IsoEntry* e = LookupIso(*list, comps[i]);
    // A missing last name is no error, only exists false; a missing or plain-file component before
    // it is.
    if (!e || (!last && !e->dir)) {
      if (last) {
        n.name = comps[i];
        return n;  // the entry stays the directory that would hold it
      }
      n.error = kDosPathNotFound;
      return n;
    }
    // Copied, because `list` and the entry e points to end with this pass.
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
  // Without data the image did not open in Resolve, so there is nothing to read.
  if (mode != OpenMode::Read || !iso) return Failure(kDosAccessDenied);
  std::shared_ptr<IsoImage> image = iso->iso;
  IsoEntry entry = iso->entry;
  uint64_t offset = 0;
  // The function owns the image and a copy of the entry, so it can outlive the node. Its offset
  // moves on by the bytes got, making successive calls read in sequence.
  return MakeReadingFile([image, entry, offset](char* buf, size_t n) mutable -> Result<size_t> {
    Result<size_t> got = image->Read(entry, offset, buf, n);
    if (!got) return Failure(kDosReadFault);
    offset += *got;
    return got;
  });
}

Result<std::vector<DirEntry>> IsoDrive::List(const DriveNode& dir, const std::string& pattern) const {
  auto iso = std::static_pointer_cast<const IsoNode>(dir.data);
  if (!iso) return Failure(kDosNotReady);
  auto list = iso->iso->ReadDir(iso->entry);
  if (!list) return Failure(kDosNotReady);
  std::vector<DirEntry> out;
  for (const IsoEntry& ie : *list) {
    bool dots = ie.name == "." || ie.name == "..";
    // "." and ".." are dropped only at the root; other names must fit 8.3 to be listed.
    if (dots ? dir.isRoot : !IsValid83(ie.name)) continue;
    DirEntry e;
    e.name = UpperAscii(ie.name);
    if (!DosWildMatch(pattern, e.name)) continue;
    e.attr = kAttrReadOnly | (ie.dir ? kAttrDirectory : kAttrArchive) | (ie.hidden ? kAttrHidden : 0);
    e.size = ie.dir ? 0 : static_cast<uint32_t>(std::min(ie.size, kMaxDosFileSize));
    SetDosTime(e, ie.time);
    out.push_back(e);
  }
  return out;
}

Result<std::string> IsoDrive::Label() const { return IsoLabel(image_); }

}  // namespace tarn
