/*
 * Turns console contents into terminal escape sequences. ComposePicture resolves blinking, pointer
 * and cursor into a plain picture; TermWriter then compares that picture with its record of what
 * the terminal shows and appends bytes only for the differences. The record covers cells, cursor
 * position, colour, character set and cursor shape, and it holds only if the appended bytes reach
 * the terminal in order and nothing else writes there; otherwise Invalidate must come before the
 * next Render. Render and RenderWindow share one screen, so each marks the other's record as
 * stale.
 */
#include "term/term_output.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "console/cp437.h"

namespace tarn {
namespace {

// PC colour order (blue first) to the ANSI order (red first).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  // Twelve bytes hold the longest int, "-2147483648", and its terminating zero.
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out.append(buf, static_cast<size_t>(len));
}

// "38;2;" or "48;2;" and the colour's red;green;blue.
void AppendRgb(std::string& out, std::string_view prefix, uint32_t rgb) {
  // Brown, 0xAA5500, comes out as 170;85;0 after the prefix.
  out += prefix;
  AppendNumber(out, static_cast<int>(rgb >> 16));
  out += ';';
  AppendNumber(out, static_cast<int>((rgb >> 8) & 255));
  out += ';';
  AppendNumber(out, static_cast<int>(rgb & 255));
}

// Only the background decides here, since a space shows no foreground: a space on blue (0x17) is
// not blank, one in bright white on black (0x0F) is.
bool Blank(const Cell& c) { return (c.ch == ' ' || c.ch == 0 || c.ch == 0xFF) && (c.attr & 0x70) == 0; }

}  // namespace

const std::array<uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint8_t ShownAttr(uint8_t attr, bool hidden) {
  // Copies the background into the foreground: 0x9E, blinking yellow on blue, becomes 0x11 while
  // hidden and 0x1E otherwise.
  if ((attr & 0x80) && hidden) attr = static_cast<uint8_t>((attr & 0x70) | ((attr >> 4) & 7));  // foreground hidden
  return attr & 0x7F;
}

Picture ComposePicture(const Console& con, const PictureInput& in) {
  Picture p;
  const auto& cells = con.Cells();
  const bool hidden = in.blinkEnabled && !in.blinkOn;
  for (size_t i = 0; i < cells.size(); ++i) {
    Cell c = cells[i];
    c.attr = ShownAttr(c.attr, hidden);
    p.cells[i] = c;
  }
  // The range check also guards the index below: row 25, column 80 is cell 1999, the last one.
  if (in.pointerShown && in.pointerRow >= 1 && in.pointerRow <= kRows && in.pointerCol >= 1 &&
      in.pointerCol <= kCols) {
    Cell& c = p.cells[(in.pointerRow - 1) * kCols + (in.pointerCol - 1)];
    // Light grey on black, 0x07, turns into 0x70. The mask drops the intensity bit, so 0x0F gives
    // 0x70 as well.
    c.attr = static_cast<uint8_t>((c.attr & 0x77) ^ 0x77);
  }
  CursorShape shape = con.Shape();
  // Start line with bit 5 set is how a PC hides its cursor.
  p.cursorVisible = con.CursorVisible() && !(shape.start & 0x20);
  p.cursorRow = con.Row();
  p.cursorCol = con.Col();
  p.blockCursor = shape.start <= 4;
  return p;
}

TermWriter::TermWriter(OutputOptions opt) : opt_(std::move(opt)) {
  const std::array<TermGlyph, 256> glyphs = GlyphsFor(opt_.charset, opt_.codeset);
  for (size_t b = 0; b < 256; ++b) {
    glyphs_[b] = glyphs[b].bytes;
    lineDrawing_[b] = glyphs[b].lineDrawing;
    // Stays false when no glyph needs the DEC set, and EmitCell then never sends a character set
    // switch.
    anyLineDrawing_ = anyLineDrawing_ || glyphs[b].lineDrawing;
  }
}

std::string TermWriter::Glyph(uint8_t ch) const {
  return lineDrawing_[ch] ? "\x1b(0" + glyphs_[ch] + "\x1b(B" : glyphs_[ch];
}

void TermWriter::SetSize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  Invalidate();
}

// Each -1 differs from every real value, so the next comparison fails and the state is sent again.
// The size is kept, as it comes from SetSize alone.
void TermWriter::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
  curR_ = curC_ = -1;
  sgr_ = -1;
  cursorVisible_ = -1;
  cursorBlock_ = -1;
  graphics_ = -1;
  windowValid_ = false;
}

void TermWriter::AppendSgr(std::string& out, int from, uint8_t to) const {
  int fg = to & 15, bg = (to >> 4) & 7;
  // An unknown start gives -1 for both halves, which no real colour equals, so both are written.
  // Going from 0x07 to 0x1E with 16 ANSI colours yields ESC [ 93;44 m.
  int ofg = from < 0 ? -1 : from & 15, obg = from < 0 ? -1 : (from >> 4) & 7;
  if (fg == ofg && bg == obg) return;
  out += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (from < 0) {
    sep();
    out += '0';
  }
  if (fg != ofg) {
    switch (opt_.colours) {
      case ColourMode::Ansi16:
        sep();
        AppendNumber(out, fg < 8 ? 30 + kPcToAnsi[fg] : 90 + kPcToAnsi[fg - 8]);
        break;
      case ColourMode::Linux16: {
        bool bright = fg >= 8, wasBright = ofg >= 8;
        // Brightness is the bold attribute here, separate from the colour number: 0x07 to 0x0F
        // sends only 1, and the way back only 22.
        if (bright && (from < 0 || !wasBright)) {
          sep();
          out += '1';
        } else if (!bright && from >= 0 && wasBright) {
          sep();
          out += "22";
        }
        // The test for an unknown start is needed because -1 & 7 is 7, which would pass for light
        // grey already being set.
        if ((fg & 7) != (ofg & 7) || from < 0) {
          sep();
          AppendNumber(out, 30 + kPcToAnsi[fg & 7]);
        }
        break;
      }
      case ColourMode::TrueColor: {
        sep();
        AppendRgb(out, "38;2;", kVgaPalette[fg]);
        break;
      }
    }
  }
  if (bg != obg) {
    sep();
    if (opt_.colours == ColourMode::TrueColor) {
      AppendRgb(out, "48;2;", kVgaPalette[bg]);
    } else {
      AppendNumber(out, 40 + kPcToAnsi[bg]);
    }
  }
  out += 'm';
}

// Starts from the absolute move, which works from anywhere, and keeps a relative one only if it is
// strictly shorter. From column 10 to 13 on row 5 (0-based), ESC [ 3 C takes 4 bytes against 7 for
// ESC [ 6;14 H.
std::string TermWriter::MoveBytes(int r, int c) const {
  std::string best = "\x1b[";
  AppendNumber(best, r + 1);
  if (c > 0) {
    best += ';';
    AppendNumber(best, c + 1);
  }
  best += 'H';
  // Relative moves need a known starting point.
  if (curR_ < 0) return best;
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  auto csi = [](int n, char f) {
    std::string s = "\x1b[";
    if (n != 1) AppendNumber(s, n);
    s += f;
    return s;
  };
  if (r == curR_) {
    if (c > curC_) consider(csi(c - curC_, 'C'));
    if (c < curC_) consider(c == curC_ - 1 ? std::string("\b") : csi(curC_ - c, 'D'));
    std::string cha = "\x1b[";
    AppendNumber(cha, c + 1);
    cha += 'G';
    consider(cha);
  } else if (r > curR_) {
    // Line feeds only move down here: output processing is off in raw mode,
    // and r is never below the last row, so nothing scrolls.
    std::string down = r == curR_ + 1 ? std::string("\n") : csi(r - curR_, 'B');
    if (c == curC_) consider(down);
    if (c == 0) consider("\r" + down);
    else if (c != curC_) consider("\r" + down + csi(c, 'C'));
  } else if (c == curC_) {
    consider(csi(curR_ - r, 'A'));
  }
  return best;
}

void TermWriter::MoveTo(int r, int c, std::string& out) {
  if (r == curR_ && c == curC_) return;
  out += MoveBytes(r, c);
  curR_ = r;
  curC_ = c;
}

void TermWriter::PutCell(int r, int c, const Cell& cell, std::string& out) {
  EmitCell(cell, out);
  shown_[r * kCols + c] = cell;
}

void TermWriter::EmitCell(const Cell& cell, std::string& out) {
  if (cell.attr != sgr_) {
    AppendSgr(out, sgr_, cell.attr);
    sgr_ = cell.attr;
  }
  // The set stays shifted in across cells, so a run of line-drawing characters pays for one
  // switch, not one per cell.
  if (anyLineDrawing_ && graphics_ != static_cast<int>(lineDrawing_[cell.ch])) {
    out += lineDrawing_[cell.ch] ? "\x1b(0" : "\x1b(B";
    graphics_ = lineDrawing_[cell.ch];
  }
  out += glyphs_[cell.ch];
  ++curC_;
  // At the right margin terminals differ (pending wrap): position again.
  if (curC_ >= cols_) curR_ = curC_ = -1;
}

void TermWriter::Render(const Picture& p, std::string& out) {
  if (TooSmall()) {
    // The notice is drawn once per size: SetSize invalidates on a change, which clears the flag
    // and lets the new numbers appear.
    if (noticeShown_) return;
    // Plain words on a plain screen, cut to what fits.
    char size[64];
    std::snprintf(size, sizeof size, "(now %d x %d).", cols_, rows_);
    char need[64];
    std::snprintf(need, sizeof need, "of at least %d x %d characters", kCols, kMinRows);
    const std::string lines[] = {"This program needs a terminal", need, size, "Please make it larger,",
                                 "or press Ctrl+C to leave."};
    out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
    for (int i = 0; i < 5 && i < rows_; ++i) {
      out += "\x1b[";
      AppendNumber(out, i + 1);
      out += "H";
      out += lines[i].substr(0, static_cast<size_t>(cols_ > 0 ? cols_ : 0));
    }
    noticeShown_ = true;
    valid_ = false;
    curR_ = curC_ = -1;
    sgr_ = -1;
    cursorVisible_ = 0;
    return;
  }
  if (noticeShown_) Invalidate();
  const int left = Left();
  const int first = 0, last = ShownRows();  // 0-based, last excluded
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    // After the reset the terminal writes in its own default colours, which match no PC attribute,
    // so the first cell must send its colours in full.
    sgr_ = -1;
    curR_ = curC_ = 0;
  }
  for (int r = first; r < last; ++r) {
    const int base = r * kCols;
    int c = 0;
    while (c < kCols) {
      while (c < kCols && valid_ && p.cells[base + c] == shown_[base + c]) ++c;
      if (c == kCols) break;
      // On a 30 x 100 terminal the area starts at row 2, column 10 (0-based), so area cell (0, 5)
      // lands on (2, 15).
      const int tr = TermRowOf(r + 1) - 1, tc = left + c;
      // A short gap of unchanged cells in the current colour is cheaper
      // rewritten than skipped.
      if (curR_ == tr && curC_ >= left && curC_ < tc && sgr_ >= 0) {
        // The cursor still stands where the last run ended. Three unchanged one-byte cells cost 3
        // bytes, less than the 4 of ESC [ 3 C, and rewriting them brings the cursor to the target,
        // so MoveTo adds nothing.
        int from = curC_ - left;
        size_t bytes = 0;
        bool same = true;
        for (int g = from; g < c && same; ++g) {
          same = p.cells[base + g].attr == sgr_;
          bytes += glyphs_[p.cells[base + g].ch].size();
        }
        if (same && bytes <= MoveBytes(tr, tc).size())
          for (int g = from; g < c; ++g) PutCell(r, g, p.cells[base + g], out);
      }
      MoveTo(tr, tc, out);
      while (c < kCols && (!valid_ || p.cells[base + c] != shown_[base + c])) {
        PutCell(r, c, p.cells[base + c], out);
        ++c;
      }
    }
  }
  valid_ = true;
  // The area has overwritten any window, so the next RenderWindow must clear and repaint.
  windowValid_ = false;
  // A cursor on the row left out is not shown.
  PlaceCursor(p.cursorVisible && TermRowOf(p.cursorRow) > 0, TermRowOf(p.cursorRow) - 1, left + p.cursorCol - 1,
              p.blockCursor, out);
}

void TermWriter::PlaceCursor(bool visible, int row, int col, bool block, std::string& out) {
  if (visible) {
    MoveTo(row, col, out);
    // The shape is sent only while the cursor is shown; a change made while it is hidden waits
    // until it reappears.
    if (cursorBlock_ != static_cast<int>(block)) {
      if (opt_.linuxCursor)
        out += block ? "\x1b[?6c" : "\x1b[?2c";
      else
        out += block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as the PC's
      cursorBlock_ = block;
    }
    if (cursorVisible_ != 1) out += "\x1b[?25h";
    cursorVisible_ = 1;
  } else if (cursorVisible_ != 0) {
    out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
}

void TermWriter::RenderWindow(const std::vector<Cell>& cells, int rows, int cols, bool cursorVisible,
                              int cursorRow, int cursorCol, std::string& out) {
  const int shownRows = std::min(rows, rows_), shownCols = std::min(cols, cols_);
  if (!windowValid_ || windowShown_.size() != cells.size()) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    sgr_ = -1;
    curR_ = curC_ = 0;
    windowShown_.assign(cells.size(), Cell{});
  }
  // Read before windowValid_ is set below. When true, cells are written without comparing, because
  // the record says nothing about the terminal.
  const bool all = !windowValid_;
  for (int r = 0; r < shownRows; ++r) {
    // The stride is the window's full width, not the shown one: columns cut off at the right still
    // occupy places in the array.
    const size_t base = static_cast<size_t>(r) * static_cast<size_t>(cols);
    int c = 0;
    while (c < shownCols) {
      while (c < shownCols && !all && cells[base + static_cast<size_t>(c)] == windowShown_[base + static_cast<size_t>(c)]) ++c;
      if (c == shownCols) break;
      MoveTo(r, c, out);
      while (c < shownCols && (all || cells[base + static_cast<size_t>(c)] != windowShown_[base + static_cast<size_t>(c)])) {
        EmitCell(cells[base + static_cast<size_t>(c)], out);
        windowShown_[base + static_cast<size_t>(c)] = cells[base + static_cast<size_t>(c)];
        ++c;
      }
    }
  }
  windowValid_ = true;
  valid_ = false;  // the console's picture is gone from the terminal
  noticeShown_ = false;
  PlaceCursor(cursorVisible && cursorRow >= 1 && cursorRow <= shownRows && cursorCol >= 1 && cursorCol <= shownCols,
              cursorRow - 1, cursorCol - 1, false, out);
}

std::string PartingText(const Console& con, const TermWriter& w) {
  // A cursor in column 1 is taken as being on a line not yet started: at row 10, column 1, the
  // text ends with row 9.
  int last = con.Row() - (con.Col() == 1 ? 1 : 0);
  int first = 1;
  auto blankRow = [&](int r) {
    for (int c = 1; c <= kCols; ++c)
      if (!Blank(con.At(r, c))) return false;
    return true;
  };
  while (first <= last && blankRow(first)) ++first;
  std::string out;
  for (int r = first; r <= last; ++r) {
    int end = kCols;
    while (end > 0 && Blank(con.At(r, end))) --end;
    // Light grey on black is left to the terminal's own colours, so plain
    // text reads like the shell's.
    constexpr int kDefault = -2;
    // Distinct from the -1 that AppendSgr takes as unknown. Leaving the default passes -1, so both
    // foreground and background are spelled out.
    int sgr = kDefault;
    for (int c = 1; c <= end; ++c) {
      uint8_t a = con.At(r, c).attr & 0x7F;
      if (a == 0x07) {
        if (sgr != kDefault) out += "\x1b[0m";
        sgr = kDefault;
      } else {
        w.AppendSgr(out, sgr == kDefault ? -1 : sgr, a);
        sgr = a;
      }
      out += w.Glyph(con.At(r, c).ch);
    }
    // Colours are reset before the line break, so a background cannot spill into the next line,
    // and each row starts from the default again.
    if (sgr != kDefault) out += "\x1b[0m";
    out += "\r\n";
  }
  return out;
}

}  // namespace tarn
