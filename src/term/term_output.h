#pragma once
// Showing the 80x25 console on a terminal: what the area should look like
// now (blinking done here, the mouse driver's text pointer), and the bytes that
// change the terminal from what it shows to that, with the fewest cursor moves
// and colour changes. Pure: it returns bytes, the host writes them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "term/charset.h"

namespace tarn {

enum class ColourMode {
  Ansi16,     // SGR 30-37/90-97 on 40-47
  Linux16,    // the Linux console: bright foregrounds through bold
  TrueColor,  // the exact VGA palette as 24-bit SGR
};

struct OutputOptions {
  ColourMode colours = ColourMode::Ansi16;
  Charset charset = Charset::Utf8;  // UTF-8, raw CP437 bytes, or another set
  std::string codeset;              // iconv's name of that other set
  // The Linux console sets its cursor with CSI ? n c; it would print the
  // DECSCUSR sequence's final letter.
  bool linuxCursor = false;
};

// The area as it should look: attributes without the blink bit.
struct Picture {
  std::array<Cell, kRows * kCols> cells{};
  bool cursorVisible = false;
  int cursorRow = 1, cursorCol = 1;
  bool blockCursor = false;
};

struct PictureInput {
  bool blinkEnabled = true;
  bool blinkOn = true;       // phase: blinking foregrounds shown
  bool pointerShown = false; // the mouse driver's pointer is visible
  int pointerRow = 1, pointerCol = 1;
};

// A cell's attribute as shown: the blink bit dropped, and a blinking
// foreground in its off phase (`hidden`) the background colour.
uint8_t ShownAttr(uint8_t attr, bool hidden);

// The console with blinking applied (off phase: the foreground takes the
// background colour) and the text-mode pointer drawn as a DOS mouse driver
// draws it (attribute AND 0x77 XOR 0x77, character kept).
Picture ComposePicture(const Console& con, const PictureInput& in);

// The VGA text palette, 0xRRGGBB.
extern const std::array<uint32_t, 16> kVgaPalette;

class TermWriter {
 public:
  explicit TermWriter(OutputOptions opt = {});

  // Terminal size in cells. A change repaints everything.
  void SetSize(int rows, int cols);
  int TermRows() const { return rows_; }
  int TermCols() const { return cols_; }
  // Forget what the terminal shows (after another program or a resume).
  void Invalidate();

  // The area sits centred. A terminal of 24 rows shows rows 1-24 (the clock
  // bar on row 25 is left out); smaller than 80x24 shows a notice.
  static constexpr int kMinRows = kRows - 1;
  bool TooSmall() const { return rows_ < kMinRows || cols_ < kCols; }
  int ShownRows() const { return rows_ < kRows ? kMinRows : kRows; }
  int Top() const { return TooSmall() ? 0 : (rows_ - ShownRows()) / 2; }   // 0-based
  int Left() const { return TooSmall() ? 0 : (cols_ - kCols) / 2; }
  // Terminal row (1-based) of an area row, or 0 when it is not shown.
  int TermRowOf(int areaRow) const {
    int i = areaRow - 1;
    return i >= 0 && i < ShownRows() ? Top() + i + 1 : 0;
  }
  // Area row of a terminal row (1-based) while the area is shown.
  int AreaRowOf(int termRow) const { return termRow - Top(); }

  // Appends the bytes that make the terminal show `p`.
  void Render(const Picture& p, std::string& out);
  // Appends the bytes that make the whole terminal show `cells` (rows x
  // cols, row by row, attributes without blink), a window of the terminal's
  // size: no centring, no notice; what does not fit is left out.
  void RenderWindow(const std::vector<Cell>& cells, int rows, int cols, bool cursorVisible, int cursorRow,
                    int cursorCol, std::string& out);

  // Colour change between two attributes (from < 0: unknown), for callers
  // that write outside the area's bookkeeping (the parting screen).
  void AppendSgr(std::string& out, int from, uint8_t to) const;
  // The glyph of a CP437 byte in the output charset, standing alone: a
  // line-drawing one shifts the DEC graphics set in and out around itself.
  std::string Glyph(uint8_t ch) const;

  const OutputOptions& Options() const { return opt_; }

 private:
  void MoveTo(int r, int c, std::string& out);
  std::string MoveBytes(int r, int c) const;
  void PutCell(int r, int c, const Cell& cell, std::string& out);
  void EmitCell(const Cell& cell, std::string& out);  // at the cursor, which moves on
  void PlaceCursor(bool visible, int row, int col, bool block, std::string& out);  // 0-based terminal cell

  OutputOptions opt_;
  std::array<std::string, 256> glyphs_;
  std::array<bool, 256> lineDrawing_{};  // sent in the DEC Special Graphics set
  bool anyLineDrawing_ = false;
  int graphics_ = -1;  // the DEC graphics set shifted in: 1, 0, -1 unknown
  int rows_ = kRows, cols_ = kCols;
  bool valid_ = false;        // shown_ matches the terminal
  bool noticeShown_ = false;
  std::array<Cell, kRows * kCols> shown_{};
  bool windowValid_ = false;  // windowShown_ matches the terminal
  std::vector<Cell> windowShown_;
  int curR_ = -1, curC_ = -1;  // terminal cursor (0-based), -1 unknown
  int sgr_ = -1;               // attribute the terminal writes with, -1 unknown
  int cursorVisible_ = -1;     // -1 unknown
  int cursorBlock_ = -1;
};

// The last screen as lines of text with their colours, for the normal screen
// once the program has ended (what a DOS program leaves behind): the rows from
// the first one that holds something to the cursor's row, trailing blanks cut.
std::string PartingText(const Console& con, const TermWriter& w);

}  // namespace tarn
