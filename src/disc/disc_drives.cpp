#include "disc/disc_drives.h"

#include "disc/device_label.h"
#include "disc/iso_drive.h"
#include "disc/iso_image.h"

namespace tarn {
namespace {

std::unique_ptr<Drive> IsoDriveOf(const std::string& image, bool dosbox) {
  return std::make_unique<IsoDrive>(image, dosbox);
}

constexpr DiscKinds kDiscs{IsoDriveOf, ProbeIsoImage, ReadDeviceLabel};

}  // namespace

void UseDiscDrives() {
  QuietCdio();  // libcdio would write on the screen
  UseDiscKinds(&kDiscs);
}

}  // namespace tarn
