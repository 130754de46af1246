/*
 * Serves a host directory tree under DOS short names. An alias depends on what else its directory
 * holds, so each directory met on a path is read afresh into a ShortNames table, and no names are
 * kept between calls. Resolve walks DOS names down to a DriveNode, which Open hands to the host
 * drive and List reads as a directory; DosNames goes the other way, from host names to DOS ones.
 */
#include "dos/dosbox_drive.h"

#include <sys/stat.h>

#include "dos/dos_date.h"
#include "dos/dosbox_names.h"

namespace tarn {

// files_ is built from the member root_, not from the parameter, which the move has already
// emptied; root_ must therefore stay declared before files_.
DosboxDirDrive::DosboxDirDrive(std::string root, bool cdrom, std::string label)
    : root_(std::move(root)), cdrom_(cdrom), label_(std::move(label)), files_(root_) {}

std::optional<std::vector<std::string>> DosboxDirDrive::DosNames(const std::vector<std::string>& hostComps) const {
  std::vector<std::string> out;
  std::string cur = root_;
  for (const std::string& c : hostComps) {
    ShortNames names;
    if (!ReadShortNames(cur, names)) return std::nullopt;
    const ShortNames::Entry* e = names.OfHost(c);
    if (!e) return std::nullopt;
    out.push_back(e->name);
    cur = JoinHostName(cur, c);
  }
  return out;
}

DriveNode DosboxDirDrive::Resolve(const std::vector<std::string>& comps) const {
  DriveNode n;
  std::string cur = root_;
  struct stat st;
  if (comps.empty()) {
    n.host = n.dir = root_;
    n.exists = n.isDir = n.isRoot = true;
    if (::stat(root_.c_str(), &st) == 0) localtime_r(&st.st_mtime, &n.time);
    return n;
  }
  for (size_t i = 0; i < comps.size(); ++i) {
    bool last = i + 1 == comps.size();
    ShortNames names;
    // An unreadable directory counts as one without the name. The entry points into names, which
    // lives for this round only, so whatever is needed from it is copied out below.
    const ShortNames::Entry* e = ReadShortNames(cur, names) ? names.Find(comps[i]) : nullptr;
    bool found = e && ::stat(JoinHostName(cur, e->host).c_str(), &st) == 0;
    if (!last) {
      if (!found || !S_ISDIR(st.st_mode)) {
        n.error = kDosPathNotFound;
        n.host = JoinHostName(cur, comps[i]);
        return n;
      }
      cur = JoinHostName(cur, e->host);
      continue;
    }
    n.dir = cur;
    // A missing last component is no error: exists stays false and the node still says where a new
    // file would go. Only a missing or non-directory component before it gives kDosPathNotFound.
    n.name = e ? e->host : comps[i];  // a new file takes the name as DOS gave it
    n.host = JoinHostName(cur, n.name);
    n.exists = found;
    n.isDir = found && S_ISDIR(st.st_mode);
    if (found) localtime_r(&st.st_mtime, &n.time);
  }
  return n;
}

Result<std::unique_ptr<DosFile>> DosboxDirDrive::Open(const DriveNode& node, OpenMode mode) const {
  if (mode != OpenMode::Read && cdrom_) return Failure(kDosAccessDenied);
  return files_.Open(node, mode);
}

Result<std::vector<DirEntry>> DosboxDirDrive::List(const DriveNode& dir, const std::string& pattern) const {
  std::vector<DirEntry> out;
  ShortNames names;
  if (!ReadShortNames(dir.host, names)) return Failure(kDosNotReady);
  for (const ShortNames::Entry* e : names.Listing()) {
    if (!DosboxWildMatch(e->name, pattern)) continue;
    struct stat st;
    if (::stat(JoinHostName(dir.host, e->host).c_str(), &st) != 0) continue;  // a link to nothing
    DirEntry d;
    d.name = e->name;
    // DOSBox tests the directory bit alone; its sizes are the host's, cut to 32 bits.
    d.attr = (st.st_mode & S_IFDIR) ? kAttrDirectory : kAttrArchive;
    d.size = static_cast<uint32_t>(st.st_size);
    SetDosTime(d, st.st_mtime);
    out.push_back(d);
  }
  return out;
}

Result<std::string> DosboxDirDrive::Label() const { return label_; }

}  // namespace tarn
