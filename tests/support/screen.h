#pragma once
// Reading the console back in screen tests: text of a row, a dump for
// failure messages, colours of a run of cells.
#include <string>

#include "console/console.h"

namespace tarn::test {

std::string RowText(const Console& c, int row);
// The whole screen as 25 lines (CP437 shown as UTF-8), for failure messages.
std::string Dump(const Console& c);
// True when every cell of the run has this attribute.
bool AttrRun(const Console& c, int row, int col, int len, uint8_t attr);

}  // namespace tarn::test
