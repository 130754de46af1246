#pragma once
// A drive that is a host directory (or the host's whole tree, for host paths).
#include <optional>
#include <string>

#include "dos/drive.h"

namespace tarn {

// dir + "/" + name, without doubling the root's slash.
std::string JoinHostName(const std::string& dir, const std::string& name);

// The name in `dir` a DOS name stands for: the exact name when present,
// else the first case-insensitive match in byte order.
std::optional<std::string> LookupHost(const std::string& dir, const std::string& name);

class HostDrive : public Drive {
 public:
  // readOnly: the emulator shows the directory as a CD (mount -t cdrom).
  // label: the emulator's label for it; else the label of the device mounted
  // at the root, if any.
  HostDrive(std::string root, bool readOnly = false, std::optional<std::string> label = std::nullopt);

  DriveNode Resolve(const std::vector<std::string>& comps) const override;
  Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const override;
  Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const override;
  Result<std::string> Label() const override;
  bool Writable() const override { return !readOnly_; }
  bool HostFiles() const override { return true; }

 private:
  std::string root_;
  bool readOnly_;
  std::optional<std::string> label_;
};

}  // namespace tarn
