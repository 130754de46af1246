/*
 * Keeps the screen as an array of cells and applies the console's writing rules to it. Write
 * passes each byte to Put, which acts on control codes and hands the rest to PutGlyph; WriteGlyphs
 * goes straight to PutGlyph, so both share the cursor, the colour and the pending wrap. SetCell
 * and PutGlyphs work by position instead and leave the cursor where it is.
 */
#include "console/console.h"

#include <string>

namespace tarn {

Console::Console() { cells_.fill(Cell{' ', 0x07}); }

void Console::ScrollText() {
  // Runs from the top down, so each row is copied up before it is itself overwritten.
  for (int r = 1; r < kTextRows; ++r)
    for (int c = 0; c < kCols; ++c) cells_[(r - 1) * kCols + c] = cells_[r * kCols + c];
  for (int c = 0; c < kCols; ++c) cells_[(kTextRows - 1) * kCols + c] = Cell{' ', Attr()};
  ++version_;
}

void Console::NewLine() {
  col_ = 1;
  if (row_ == kTextRows) {
    ScrollText();
  } else if (row_ < kRows) {
    ++row_;
  }
  // On row 25 a line break stays on row 25: it never scrolls.
}

void Console::Put(uint8_t c) {
  switch (c) {
    case 13:
    case 10:
      NewLine();
      ++version_;
      return;
    case 12:
      ClearText();
      return;
    case 7:
      if (onBell) onBell();
      return;
    case 9: {
      // A pending wrap is settled first: from column 81 the loop below would write nothing.
      if (col_ > kCols) {
        NewLine();
      }
      // Stops are at columns 9, 17, 25 and so on: from column 10, (9 / 8 + 1) * 8 + 1 = 17. From
      // column 75 the stop is 81, which fills the row and leaves the wrap pending.
      int next = ((col_ - 1) / 8 + 1) * 8 + 1;
      while (col_ < next && col_ <= kCols) Put(' ');
      return;
    }
    case 11:
      row_ = 1;
      col_ = 1;
      ++version_;
      return;
    case 28:
      if (col_ < kCols) ++col_;
      ++version_;
      return;
    case 29:
      // A pending wrap counts as column 80, so the cursor steps back to 79.
      if (col_ > kCols) col_ = kCols;
      if (col_ > 1) --col_;
      ++version_;
      return;
    case 30:
      if (row_ > 1) --row_;
      ++version_;
      return;
    case 31:
      if (row_ < kTextRows) ++row_;
      ++version_;
      return;
    default:
      break;
  }
  PutGlyph(c);
}

void Console::PutGlyph(uint8_t c) {
  // A full row 24 therefore scrolls only when another character arrives; on row 25 the text goes
  // on from column 1 of the same row.
  if (col_ > kCols) {
    NewLine();
  }
  cells_[(row_ - 1) * kCols + (col_ - 1)] = Cell{c, Attr()};
  ++col_;  // may become 81: the wrap waits for the next character
  ++version_;
}

void Console::WriteGlyphs(std::string_view text) {
  for (char ch : text) PutGlyph(static_cast<uint8_t>(ch));
}

void Console::Write(std::string_view text) {
  for (char ch : text) Put(static_cast<uint8_t>(ch));
}

void Console::SetColour(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 15;
}

void Console::Locate(int row, int col, int visible) {
  row_ = row < 1 ? 1 : row > kRows ? kRows : row;
  // Keeping the column within 80 also drops a pending wrap.
  col_ = col < 1 ? 1 : col > kCols ? kCols : col;
  if (visible >= 0) visible_ = visible != 0;
  ++version_;
}

int Console::Row() const { return row_; }
int Console::Col() const { return col_ > kCols ? kCols : col_; }

void Console::SetCursorShape(int start, int stop) {
  shape_ = CursorShape{start, stop};
  ++version_;
}

void Console::ClearText() {
  for (int i = 0; i < kTextRows * kCols; ++i) cells_[i] = Cell{' ', Attr()};
  row_ = 1;
  col_ = 1;
  ++version_;
}

int Console::PutGlyphs(int row, int col, std::string_view text, int lastCol) {
  if (lastCol > kCols) lastCol = kCols;
  int n = 0;
  for (char c : text) {
    if (col + n > lastCol) break;
    SetCell(row, col + n, static_cast<uint8_t>(c), Attr());
    ++n;
  }
  return n;
}

void Console::SetCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] = Cell{ch, attr};
  ++version_;
}

std::string Console::Text(int row, int col, int len) const {
  std::string s;
  // Only the right edge is checked here; At checks nothing, so row and col must already be on the
  // screen.
  for (int i = 0; i < len && col + i <= kCols; ++i) s += static_cast<char>(At(row, col + i).ch);
  return s;
}

bool Console::Find(std::string_view text, int* row, int* col) const {
  if (text.empty()) return false;
  for (int r = 1; r <= kRows; ++r) {
    // Rows are searched one at a time, so text running over a row's end is not found.
    std::string line = Text(r, 1, kCols);
    auto p = line.find(text);
    if (p != std::string::npos) {
      if (row) *row = r;
      if (col) *col = static_cast<int>(p) + 1;
      return true;
    }
  }
  return false;
}

}  // namespace tarn
