#include "support/screen.h"

#include "console/cp437.h"

namespace tarn::test {

std::string RowText(const Console& c, int row) { return c.Text(row, 1, kCols); }

std::string Dump(const Console& c) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += Cp437ToUtf8(RowText(c, r));
    out += '\n';
  }
  return out;
}

bool AttrRun(const Console& c, int row, int col, int len, uint8_t attr) {
  for (int i = 0; i < len; ++i)
    if (c.At(row, col + i).attr != attr) return false;
  return true;
}

}  // namespace tarn::test
