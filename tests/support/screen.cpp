/*
 * Turns console cells into strings and checks that tests can compare. Rows and columns count from
 * 1, and ranges include both ends. Dump and Region convert to UTF-8, while RowText and MessageRows
 * return the console's own bytes.
 */
#include "support/screen.h"

#include <cstdio>

#include "console/cp437.h"

namespace tarn::test {

std::string RowText(const Console& c, int row) { return c.Text(row, 1, kCols); }

std::string MessageRows(const Console& c) {
  std::string text;
  for (int row = 23; row <= 24; ++row) {
    std::string line = c.Text(row, 2, kCols - 2);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole line goes and
    // the row is skipped.
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

std::string Dump(const Console& c) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += Cp437ToUtf8(RowText(c, r));
    out += '\n';
  }
  return out;
}

std::string Region(const Console& c, int r1, int r2, int c1, int c2) {
  std::string out;
  for (int r = r1; r <= r2; ++r) {
    out += "|" + Cp437ToUtf8(c.Text(r, c1, c2 - c1 + 1)) + "|\n";
    std::string runs;
    // No step here: the inner loop moves col on by at least one, as the first cell matches its own
    // attribute.
    for (int col = c1; col <= c2;) {
      const uint8_t attr = c.At(r, col).attr;
      int n = 0;
      while (col <= c2 && c.At(r, col).attr == attr) ++n, ++col;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%s%02Xx%d", runs.empty() ? "" : " ", attr, n);
      runs += buf;
    }
    out += runs + "\n";
  }
  return out;
}

bool AttrRun(const Console& c, int row, int col, int len, uint8_t attr) {
  for (int i = 0; i < len; ++i)
    if (c.At(row, col + i).attr != attr) return false;
  return true;
}

}  // namespace tarn::test
