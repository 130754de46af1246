#pragma once
// A screen of cells of any size: what a program that can use the whole
// terminal (TVKLIST) draws on instead of the 80x25 console. Rows and
// columns are 1-based, as on the console. Pure; no I/O.
#include <cstdint>
#include <vector>

#include "console/console.h"

namespace tarn {

class CellGrid {
 public:
  CellGrid(int rows = kRows, int cols = kCols) { Resize(rows, cols); }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // A new size clears every cell.
  void Resize(int rows, int cols) {
    rows_ = rows < 1 ? 1 : rows;
    cols_ = cols < 1 ? 1 : cols;
    cells_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{});
    ++version_;
  }
  void Set(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return;
    Cell& c = cells_[Index(row, col)];
    if (c.ch == ch && c.attr == attr) return;
    c = Cell{ch, attr};
    ++version_;
  }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  const std::vector<Cell>& Cells() const { return cells_; }

  // The cursor: shown at (row, col) or hidden.
  void Cursor(int row, int col, bool visible) {
    if (row == curRow_ && col == curCol_ && visible == curVisible_) return;
    curRow_ = row, curCol_ = col, curVisible_ = visible;
    ++version_;
  }
  int CursorRow() const { return curRow_; }
  int CursorCol() const { return curCol_; }
  bool CursorVisible() const { return curVisible_; }

  // Bumped on every visible change; the host flushes when it moved.
  uint64_t Version() const { return version_; }

 private:
  size_t Index(int row, int col) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(col - 1);
  }
  int rows_ = 0, cols_ = 0;
  std::vector<Cell> cells_;
  int curRow_ = 1, curCol_ = 1;
  bool curVisible_ = false;
  uint64_t version_ = 0;
};

}  // namespace tarn
