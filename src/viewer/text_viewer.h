#pragma once
// The text viewer behind TVKLIST: any file shown as written, one row per line
// of the file, scrolled up, down and sideways by keys and searched with '/'.
// ANSI colour sequences colour the text; every other byte is its CP437 glyph.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct Pc;

// One cell of a line: its glyph and the colour the file's colour sequences
// left, as fg (0-31, 16-31 blinking) and bg (0-7).
struct ViewerCell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const ViewerCell&) const = default;
};

// A file's lines over its bytes (which must outlive it). Lines end at LF or
// CR LF; a DOS end-of-file mark at the very end is no text. Tabs stop at every
// 8th column, ESC [ n C moves right by n blanks, ESC [ ... m sets the colour,
// which carries on into the lines below. Anything else, control bytes and
// other escape sequences included, is shown byte for byte as glyphs.
// Only every few lines' start is kept, so a huge file costs little memory.
class ViewerText {
 public:
  explicit ViewerText(std::string_view bytes);
  size_t LineCount() const { return lineCount_; }
  // The cells of `line` from column `from` (0-based), at most `count`.
  std::vector<ViewerCell> Cells(size_t line, size_t from, size_t count) const;
  // The line's glyphs alone, all of it.
  std::string Plain(size_t line) const;
  // The first match of needle (ASCII letters in either case) at or after
  // column `col` of `line`, going on through the file and round from its
  // start; false if there is none.
  bool Find(const std::string& needle, size_t& line, size_t& col) const;

 private:
  struct Mark {
    size_t offset;
    ViewerCell colour;
  };
  static constexpr size_t kStride = 64;  // lines between kept starts
  // Walks from a kept start to the start of `line`.
  Mark Start(size_t line) const;
  // Walks one line from m, calling cell(col, c) for its cells until that
  // returns false. With toLineEnd the walk goes on to the line's end anyway
  // (for the colour) and leaves m at the next line's start.
  template <typename F>
  void Walk(Mark& m, F&& cell, bool toLineEnd) const;

  std::string_view bytes_;
  std::vector<Mark> marks_;
  size_t lineCount_ = 0;
};

// Shows the file until Escape or q. Rows 1-24 hold the text, row 25 a bar
// with the name, the position, the column and the keys. Monochrome when
// pc.ColorMode is false: light grey or bright white on black, or reverse where
// the file's background is light.
// shownRows, when given, says how many rows the terminal shows now, the
// bottom ones kept (24 on a 24-row terminal): the text then starts on the
// first row shown and a page is the text rows shown. It is asked at every
// poll, so a resize is followed.
void RunTextViewer(Pc& pc, const std::string& name, std::string_view fileBytes,
                   std::function<int()> shownRows = {});

}  // namespace tarn
