#include "dos/disc_kinds.h"

#include <sys/stat.h>

#include <atomic>

#include "dos/drive.h"

namespace tarn {
namespace {

std::atomic<const DiscKinds*> registered{nullptr};

// An image in a program that reads no discs: there, but never ready.
class UnreadDisc : public Drive {
 public:
  DriveNode Resolve(const std::vector<std::string>&) const override {
    DriveNode n;
    n.error = kDosNotReady;
    return n;
  }
  Result<std::unique_ptr<DosFile>> Open(const DriveNode&, OpenMode) const override { return Failure(kDosNotReady); }
  Result<std::vector<DirEntry>> List(const DriveNode&, const std::string&) const override {
    return Failure(kDosNotReady);
  }
  Result<std::string> Label() const override { return Failure(kDosNotReady); }
  bool Writable() const override { return false; }
  bool HostFiles() const override { return false; }
};

}  // namespace

void UseDiscKinds(const DiscKinds* kinds) { registered.store(kinds); }

std::unique_ptr<Drive> MakeImageDrive(const std::string& image, bool dosbox) {
  if (const DiscKinds* k = registered.load()) return k->imageDrive(image, dosbox);
  return std::make_unique<UnreadDisc>();
}

CdImageKind ProbeCdImage(const std::string& path, std::string* why) {
  if (const DiscKinds* k = registered.load()) return k->probeImage(path, why);
  // Without the disc libraries a file cannot be told from a CD image: it
  // keeps its letter as a drive this program does not read.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return CdImageKind::None;
  if (why) *why = "a CD image, which this program does not read (" + path + ")";
  return CdImageKind::Unreadable;
}

Result<std::string> DeviceLabel(const std::string& device) {
  if (const DiscKinds* k = registered.load()) return k->deviceLabel(device);
  return Failure(kDosNotReady);
}

}  // namespace tarn
