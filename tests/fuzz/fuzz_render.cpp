// The ColorText renderer on arbitrary bytes, in every mode and both colour
// forms: it never crashes, never leaves the screen and never writes an Escape.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "render/render.h"
#include "support/scripted_host.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      "}Press ^[{ANY KEY^]} to Continue",
      "%*~a%`b*{c\\\\d%\\e``f```g",
      "\x1b[0;1;5;37;41mX\x1b[12;40H\x1b[s\x1b[u\x1b[K\x1b[2J",
      "\x1b[?7h\x1b[?7l\x1b[99A\x1b[99B\x1b[99C\x1b[99D",
      "\x1b" "123456789012345678901234567890123456789012",
      "one_two\b\b\x0c\t\x0b\x1c\x1d\x1e\x1f\r\n",
      std::string(1920, '\xb0'),
  };
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tarn::ScriptedHost host;
  std::string text(reinterpret_cast<const char*>(data), size);
  tarn::Pc pc(host);
  // The first byte picks the mode, the colour form and door text mode.
  uint8_t pick = size ? data[0] : 0;
  pc.ColorMode = pick & 1;
  int mode = (pick >> 2) % 3;
  pc.con.Locate(1 + (pick % 25), 1 + (pick % 80));
  tarn::RenderColorText(pc, text, mode, pick & 0x40, (pick >> 1) & 1);
  Check(pc.con.Row() >= 1 && pc.con.Row() <= 25);
  Check(pc.con.Col() >= 1 && pc.con.Col() <= 80);
  for (const tarn::Cell& c : pc.con.Cells()) Check(c.ch != 27);
  return 0;
}
