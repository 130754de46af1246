#pragma once
// The 80x25 text console: cells of (CP437 byte, attribute), a cursor and the
// current colour, with the PC console's writing rules. Pure; no I/O.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarn {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTextRows = 24;  // rows 1-24 scroll and clear; row 25 never does

// Attribute byte as the PC keeps it: bit 7 blink, bits 4-6 background, 0-3 foreground.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// fg 0-31 (16-31 blinking), bg 0-15 (only the low three bits show).
constexpr uint8_t MakeAttr(int fg, int bg) {
  return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | ((fg & 16) ? 0x80 : 0));
}

struct CursorShape {
  int start = 6, stop = 7;  // scan lines; 6-7 is the normal underline
  bool operator==(const CursorShape&) const = default;
};

class Console {
 public:
  Console();

  // Text output with the console's rules (deferred wrap, line breaks, controls).
  void Put(uint8_t c);
  void Write(std::string_view text);
  // As Write, but every byte is shown as its glyph, control bytes too: for
  // text from files and typing that flows on like a line of output.
  void WriteGlyphs(std::string_view text);

  void SetColour(int fg, int bg);
  int Fg() const { return fg_; }
  int Bg() const { return bg_; }
  uint8_t Attr() const { return MakeAttr(fg_, bg_); }

  // Position the cursor (1-based). Row 25 may be addressed. visible: -1 keep.
  void Locate(int row, int col, int visible = -1);
  int Row() const;  // where the next character will be written
  int Col() const;
  bool CursorVisible() const { return visible_; }
  void SetCursorVisible(bool v) { visible_ = v; ++version_; }
  void SetCursorShape(int start, int stop);
  CursorShape Shape() const { return shape_; }

  void ClearText();  // rows 1-24 to spaces in the current colour; cursor home
  // Values from files and typed text: each byte shown as its glyph in the
  // current colour from (row, col) up to lastCol, so a control character can
  // neither move the cursor nor clear the screen, and a long value cannot run
  // into the next field. The cursor does not move; returns the cells written.
  int PutGlyphs(int row, int col, std::string_view text, int lastCol = kCols);
  void SetCell(int row, int col, uint8_t ch, uint8_t attr);
  const Cell& At(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }

  // Read back a run of characters (for tests and hit checks).
  std::string Text(int row, int col, int len) const;
  // Find text anywhere on screen; returns true and its position.
  bool Find(std::string_view text, int* row = nullptr, int* col = nullptr) const;

  // Sound the beep: the host decides what that means.
  std::function<void()> onBell;

  // Bumped on every visible change; hosts use it to know when to flush.
  uint64_t Version() const { return version_; }
  const std::array<Cell, kRows * kCols>& Cells() const { return cells_; }

 private:
  void PutGlyph(uint8_t c);
  void NewLine();
  void ScrollText();

  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1, col_ = 1;  // col_ may be 81: past the row's end, wrap pending
  bool visible_ = true;
  CursorShape shape_{};
  int fg_ = 7, bg_ = 0;
  uint64_t version_ = 0;
};

}  // namespace tarn
