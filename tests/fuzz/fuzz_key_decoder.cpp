// The terminal input decoder on arbitrary bytes: no crash, bounded state, and
// the promises a field relies on: no Escape that the bytes did not hold as a
// lone ESC, and every key is a PC key with a sane scan code.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "term/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // First byte: options and how the input is cut into reads.
  uint8_t ctl = data[0];
  tarn::DecoderOptions opt;
  opt.utf8 = (ctl & 1) == 0;
  opt.linuxConsole = (ctl & 2) != 0;
  size_t chunk = 1 + ((ctl >> 2) & 15);
  bool slow = (ctl & 64) != 0;  // reads far apart: exercises the Escape delay
  tarn::KeyDecoder d(opt);
  std::vector<tarn::TermEvent> out;
  double t = 0;
  size_t escs = 0;
  for (size_t i = 1; i < size; i += chunk) {
    size_t n = size - i < chunk ? size - i : chunk;
    std::string_view part(reinterpret_cast<const char*>(data + i), n);
    for (char c : part) escs += c == 27;
    d.Feed(part, t, out);
    d.Expire(t, out);
    t += slow ? 0.3 : 0.001;
    d.Expire(t, out);
  }
  d.Expire(t + 100, out);
  if (d.Pending()) std::abort();  // long silence settles everything
  size_t escapes = 0;
  for (const auto& e : out) {
    if (e.kind == tarn::TermEvent::Kind::Key) {
      if (e.key.scan == 1) {
        if (e.key.ascii != 27) std::abort();
        ++escapes;
      }
    } else if (e.mouse.row < 1 || e.mouse.col < 1) {
      std::abort();
    }
  }
  if (escapes > escs) std::abort();  // an Escape always comes from an ESC byte
  return 0;
}

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      std::string("\x00\x1b[A\x1b[1;5D\x1b[3~\x1bOk\x1bOm", 18),
      "\x04\x1b[<35;10;5M\x1b[<0;10;5M\x1b[<0;10;5m",
      "\x40\x1b",
      "\x40\x1b[",
      "\x00\x1b]11;rgb:0000/0000/0000\x07" "abc",
      "\x02\x1b[[A\x1bOS\x1bOl",
      "\x08\xc3\xa9\xe2\x96\x88\xf0\x9f\x98\x80\xc0\xaf",
      "\x01\x82\xdb\xb0",
      "\x00\x1b[M !!\x1b[M#\xa0\x30",
      "\x00\x1b\x1b[A\x1b\x1bx\x1b\x1b\x1b",
      "\x00\x1bP1$r0m\x1b\\\x1b[?1;2c",
  };
  return seeds;
}
