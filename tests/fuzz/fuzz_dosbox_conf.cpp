// The DOSBox configuration reader on arbitrary text: every mount it gives
// is one letter A-Z at most once, with an absolute, normalised host path.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<EmulatorMount> mounts = ParseDosboxConfig(text, "/etc/dosbox", "/home/sysop");
  bool seen[26] = {};
  for (const EmulatorMount& m : mounts) {
    Check(m.letter >= 'A' && m.letter <= 'Z');
    Check(!seen[m.letter - 'A']);
    seen[m.letter - 'A'] = true;
    Check(!m.hostPath.empty() && m.hostPath[0] == '/');
    Check(m.hostPath.find("//") == std::string::npos && m.hostPath.find("/./") == std::string::npos);
    Check(!m.image || m.readOnly);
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
