#pragma once
// A drive that is a host directory (or the host's whole tree, for host paths).
#include <optional>
#include <string>
#include <vector>

#include "dos/drive.h"

namespace tarn {

// dir + "/" + name, without doubling the root's slash.
std::string JoinHostName(const std::string& dir, const std::string& name);

// The name in `dir` a DOS name stands for: the exact name when present,
// else the first case-insensitive match in byte order.
std::optional<std::string> LookupHost(const std::string& dir, const std::string& name);

// The candidates LookupHost would not find in `dir`, in their order; the
// directory is read once for all of them.
std::vector<std::string> MissingHostNames(const std::string& dir, const std::vector<std::string>& candidates);

class HostDrive : public Drive {
 public:
  // Its label is that of the device mounted at the root, if any.
  explicit HostDrive(std::string root);

  DriveNode Resolve(const std::vector<std::string>& comps) const override;
  Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const override;
  Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const override;
  Result<std::string> Label() const override;
  bool Writable() const override { return true; }
  bool HostFiles() const override { return true; }

 private:
  std::string root_;
};

}  // namespace tarn
