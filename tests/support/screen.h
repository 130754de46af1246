#pragma once
// Reading the console back in screen tests: text of a row, a dump for
// failure messages, colours of a run of cells.
#include <string>

#include "console/console.h"

namespace tarn::test {

std::string RowText(const Console& c, int row);
// The whole screen as 25 lines (CP437 shown as UTF-8), for failure messages.
std::string Dump(const Console& c);
// Rows r1..r2, columns c1..c2: each row's text between bars (CP437 shown as
// UTF-8), then its attributes as runs of two hex digits and a count, e.g.
//   |Drive E:  |
//   17x10
// so a test can compare a value drawn over the art, colours included.
std::string Region(const Console& c, int r1, int r2, int c1, int c2);
// Rows 23 and 24 as one text, as the sysop reads a file message there.
std::string MessageRows(const Console& c);
// True when every cell of the run has this attribute.
bool AttrRun(const Console& c, int row, int col, int len, uint8_t attr);

}  // namespace tarn::test
