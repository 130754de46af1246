#pragma once
// A host directory as DOSBox 0.74 mounts it (mount X DIR, -t cdrom): the
// names are its short names, a path is read by its rules, a listing comes in
// its order ("." and ".." even in the root, directories first) and the
// label is the one its mount line gave.
#include <string>

#include "dos/drive.h"
#include "dos/host_drive.h"

namespace tarn {

class DosboxDirDrive : public Drive {
 public:
  // label: as DOSBox keeps it (DosboxLabel); cdrom: mounted -t cdrom.
  DosboxDirDrive(std::string root, bool cdrom, std::string label);

  DosView View() const override { return cdrom_ ? DosView::DosboxCdDirectory : DosView::Dosbox; }
  std::optional<std::vector<std::string>> DosNames(const std::vector<std::string>& hostComps) const override;
  // The components are DOS names as DOSBox reads them (DosboxPathComponents).
  DriveNode Resolve(const std::vector<std::string>& comps) const override;
  Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const override;
  Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const override;
  Result<std::string> Label() const override;
  bool Writable() const override { return !cdrom_; }
  bool HostFiles() const override { return true; }

 private:
  std::string root_;
  bool cdrom_;
  std::string label_;
  HostDrive files_;  // opens what Resolve found
};

}  // namespace tarn
