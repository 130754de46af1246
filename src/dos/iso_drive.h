#pragma once
// A drive that is an ISO 9660 image or CD device: read-only, names and dates
// as recorded on the disc.
#include <string>

#include "dos/drive.h"

namespace tarn {

class IsoDrive : public Drive {
 public:
  explicit IsoDrive(std::string image) : image_(std::move(image)) {}

  // Opens the image afresh each time: a disc can be changed under a drive.
  DriveNode Resolve(const std::vector<std::string>& comps) const override;
  Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const override;
  Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const override;
  Result<std::string> Label() const override;
  bool Writable() const override { return false; }
  bool HostFiles() const override { return false; }

 private:
  std::string image_;
};

}  // namespace tarn
