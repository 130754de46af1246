#pragma once
// A drive that is an ISO 9660 image, a CUE sheet or a CD device: read-only,
// names and dates as recorded on the disc; as DOSBox 0.74 mounts it
// (imgmount), its names as DOSBox cuts them and its label entry.
#include <string>

#include "dos/drive.h"

namespace tarn {

class IsoDrive : public Drive {
 public:
  explicit IsoDrive(std::string image, bool dosbox = false) : image_(std::move(image)), dosbox_(dosbox) {}

  DosView View() const override { return dosbox_ ? DosView::Dosbox : DosView::Dos; }
  // Opens the image afresh each time: a disc can be changed under a drive.
  DriveNode Resolve(const std::vector<std::string>& comps) const override;
  Result<std::unique_ptr<DosFile>> Open(const DriveNode& node, OpenMode mode) const override;
  Result<std::vector<DirEntry>> List(const DriveNode& dir, const std::string& pattern) const override;
  Result<std::string> Label() const override;
  bool Writable() const override { return false; }
  bool HostFiles() const override { return false; }

 private:
  std::string image_;
  bool dosbox_;
};

}  // namespace tarn
