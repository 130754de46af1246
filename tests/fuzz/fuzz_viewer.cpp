// The viewer's layout on arbitrary bytes: it never crashes, a window of a
// line is that part of the whole line, colours stay in range, a piece of any
// line is found again, and the lazy index read in small blocks, last line
// first, gives the lines of the whole one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/text_viewer.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      "plain\r\nline\n\ttab\x1b[1;31mred\x1b[0m\r\n",
      "\x1b[5C\x1b[99999C\x1b[;;m\x1b[38;5;200m\x1b[2J\x1b[",
      std::string(300, 'x') + "\n" + std::string(70, '\n') + "end\x1a",
      "\x00\x07\x08\x0c\x1b\x7f\x9b\xff\r\r\n",
  };
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tarn::ViewerText text(bytes);
  Check(text.LineCount() <= size);
  for (size_t i = 0; i < text.LineCount(); ++i) {
    const std::string plain = text.Plain(i);
    const size_t from = plain.size() / 3, count = 1 + plain.size() % 90;
    const auto cells = text.Cells(i, from, count);
    Check(cells.size() <= count);
    Check(cells.size() == (from < plain.size() ? std::min(count, plain.size() - from) : 0));
    for (size_t k = 0; k < cells.size(); ++k) {
      Check(cells[k].ch == static_cast<uint8_t>(plain[from + k]));
      Check(cells[k].fg <= 31 && cells[k].bg <= 7);
    }
    if (!plain.empty()) {
      size_t line = 0, col = 0;
      Check(text.Find(plain.substr(from, 5), line, col));
    }
  }
  Check(text.Cells(text.LineCount(), 0, 80).empty());
  tarn::MemorySource source(bytes);
  tarn::ViewerText lazy(source, 1 + size % 29);
  for (size_t i = text.LineCount(); i-- > 0;) Check(lazy.Plain(i) == text.Plain(i));
  Check(lazy.LineCount() == text.LineCount());
  return 0;
}
