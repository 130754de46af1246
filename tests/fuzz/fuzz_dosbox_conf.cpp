// The DOSBox configuration reader on arbitrary text: every mount it gives
// is one letter A-Y at most once, with an absolute, normalised host path;
// a drive TARNSET cannot use says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/dosbox_conf.h"

using namespace tarn;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A host where names say what they are, so no input touches real files.
class NamedProbe : public MountProbe {
 public:
  Path Kind(const std::string& p) const override {
    if (p.find("missing") != std::string::npos) return Path::Missing;
    return p.find('.') != std::string::npos ? Path::Other : Path::Directory;
  }
  Image CdImage(const std::string& p, std::string* why) const override {
    if (p.find("bad") != std::string::npos) return Image::Refused;
    if (p.find("audio") == std::string::npos) return Image::Readable;
    *why = "an audio CD";
    return Image::Unreadable;
  }
  bool FatImage(const std::string& p, bool) const override { return p.find("bad") == std::string::npos; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  EmulatorDrives d = ParseDosboxConfig(text, "/etc/dosbox", "/home/sysop", NamedProbe());
  bool seen[26] = {};
  for (const EmulatorMount& m : d.mounts) {
    Check(m.letter >= 'A' && m.letter < 'Z');
    Check(!seen[m.letter - 'A']);
    seen[m.letter - 'A'] = true;
    Check(!m.hostPath.empty() && m.hostPath[0] == '/');
    Check(m.hostPath.find("//") == std::string::npos && m.hostPath.find("/./") == std::string::npos);
    Check(m.kind != MountKind::Unusable || !m.why.empty());
  }
  return 0;
}

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      "[autoexec]\nmount c \"/srv/My BBS\"\nimgmount d ~/cd.iso -t cdrom\nmount e cds -t cdrom -label X\n",
      "[AUTOEXEC]\r\n@MOUNT C: /a > nul\r\nmount -u c\r\nmount c ../b\r\nimgmount 2 x.img -t hdd\r\n[sdl]\r\n",
      "[autoexec]\nmount c \"unterminated\nmount -t overlay c /o\nZ:\\MOUNT.COM g ~\n",
  };
  return seeds;
}
