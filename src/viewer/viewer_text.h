#pragma once
// A file's lines as the viewer lays them out, read from a ByteSource a block
// at a time and indexed only as far as it is asked: the first screen needs
// the first lines alone; End, a search and the line count index the rest as
// they pass it, as less does. Memory: a few blocks and one mark every 64
// lines, whatever the file's size.
//
// Lines end at LF or CR LF; a DOS end-of-file mark at the very end is no
// text. Tabs stop at every 8th column. Of the escape sequences (ESC [ ...
// final byte, as BBS screens hold them) ESC [ ... m sets the colour, which
// carries on into the lines below, and ESC [ n C moves right by n blanks;
// every other one (ESC [2J, ESC [H, ESC [K, ESC [s, ESC [u, ESC [A ...) is
// dropped, as a line of its own cannot follow the cursor round the screen.
// Anything else, control bytes and a lone ESC included, shows byte for byte
// as glyphs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/byte_source.h"

namespace tarn {

// One cell of a line: its glyph and the colour the file's colour sequences
// left, as fg (0-31, 16-31 blinking) and bg (0-7).
struct ViewerCell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const ViewerCell&) const = default;
};

class ViewerText {
 public:
  // Over bytes in memory, which must outlive it.
  explicit ViewerText(std::string_view bytes);
  // Over a source it does not own; blockSize: bytes read at a time.
  explicit ViewerText(ByteSource& source, size_t blockSize = 64 * 1024);

  // Whether `line` (0-based) exists, indexing up to it.
  bool HasLine(size_t line);
  // Lines indexed so far, and whether that is all of them.
  size_t KnownLines() const { return frontierLine_; }
  bool Complete() const { return complete_; }
  // All lines: indexes the whole file.
  size_t LineCount();
  // Indexes on while the index stays before `offset` (a head start that
  // costs little: small files are then counted at once).
  void IndexUpTo(uint64_t offset);

  // The cells of `line` from column `from` (0-based), at most `count`; a
  // line of megabytes costs what is asked for.
  std::vector<ViewerCell> Cells(size_t line, size_t from, size_t count);
  // The line's glyphs alone, all of it.
  std::string Plain(size_t line);
  // The first match of needle (ASCII letters in either case) at or after
  // column `col` of `line`, going on through the file and round from its
  // start; false if there is none.
  bool Find(const std::string& needle, size_t& line, size_t& col);

  // Looks at the source again: a file that grew or shrank keeps the index
  // it still has (up to the smaller end) and reads afresh. True when it had
  // changed.
  bool Refresh();
  // The last read that failed, in words; empty when none did.
  const std::string& ReadError() const { return readError_; }

 private:
  struct Mark {
    uint64_t offset = 0;
    ViewerCell colour;
  };
  static constexpr size_t kStride = 64;  // lines between kept starts
  struct Block {
    uint64_t start = 0;
    std::string data;
    uint64_t used = 0;
  };

  void Reset(const ByteSource::State& state);
  // The byte at `at`, or -1 past the end (or where a read failed).
  int ByteAt(uint64_t at) {
    if (at - curStart_ < curLen_) return static_cast<unsigned char>(cur_[at - curStart_]);
    return ByteSlow(at);
  }
  int ByteSlow(uint64_t at);
  // The bytes from `at` to its block's end (none past the end).
  std::string_view Span(uint64_t at);
  // An escape sequence ESC [ params intermediates final at `at`: its end
  // (past the final byte), or `at` when there is none there.
  uint64_t CsiEnd(uint64_t at, char& final, std::string& params);
  // Past one line from m, its colour carried: the fast walk of the index.
  void Skip(Mark& m);
  // Walks one line from m, calling cell(col, c) for its cells until that
  // returns false. With toLineEnd the walk goes on to the line's end anyway
  // (for the colour) and leaves m at the next line's start.
  template <typename F>
  void Walk(Mark& m, F&& cell, bool toLineEnd);
  // The line's start; the line must be indexed (HasLine).
  Mark Start(size_t line);
  // The frontier line was passed: `next` is where the one after starts.
  void Advance(const Mark& next);

  std::unique_ptr<ByteSource> owned_;
  ByteSource& source_;
  size_t blockSize_;
  ByteSource::State state_;
  uint64_t size_ = 0;  // the text's end: the size, less a final ^Z
  std::vector<Block> blocks_;
  uint64_t uses_ = 0;
  const char* cur_ = nullptr;  // the block last read from
  uint64_t curStart_ = 0, curLen_ = 0;
  std::vector<Mark> marks_;  // the start of every kStride-th line up to the frontier
  Mark frontier_;            // the start of line frontierLine_
  size_t frontierLine_ = 0;
  bool complete_ = false;
  std::string readError_;
};

}  // namespace tarn
