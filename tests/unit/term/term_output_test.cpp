// The terminal writer: the bytes it sends for small changes, and a terminal
// emulator fed with its output showing exactly the console, in every colour
// mode, centred in larger terminals.
#include "term/term_output.h"

#include <gtest/gtest.h>

#include <random>

#include "console/cp437.h"
#include "support/vterm_screen.h"

namespace tarn {
namespace {

using test::VtermScreen;

std::string Visible(std::string_view s) {
  std::string o;
  for (unsigned char c : s) {
    if (c == 27) o += "ESC";
    else if (c < 32) o += "^" + std::string(1, static_cast<char>(c + 64));
    else o += static_cast<char>(c);
  }
  return o;
}

Picture Blank(uint8_t attr = 0x07) {
  Picture p;
  for (auto& c : p.cells) c = Cell{' ', attr};
  return p;
}

Cell& At(Picture& p, int row, int col) { return p.cells[(row - 1) * kCols + (col - 1)]; }

// Everything the picture says must be what the emulator shows.
void ExpectShows(const VtermScreen& vt, const TermWriter& w, const Picture& p) {
  int left = w.Left();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) {
      if (w.TermRowOf(r) == 0) continue;  // the row a 24-row terminal leaves out
      const Cell& want = p.cells[(r - 1) * kCols + (c - 1)];
      auto got = vt.Cell(w.TermRowOf(r), left + c);
      std::string glyph;
      AppendUtf8(glyph, want.ch);
      ASSERT_EQ(got.text, glyph) << "row " << r << " col " << c << "\n" << vt.Dump();
      ASSERT_EQ(got.fg, want.attr & 15) << "row " << r << " col " << c;
      ASSERT_EQ(got.bg, (want.attr >> 4) & 7) << "row " << r << " col " << c;
    }
  const bool cursorShown = p.cursorVisible && w.TermRowOf(p.cursorRow) > 0;
  EXPECT_EQ(vt.CursorVisible(), cursorShown);
  if (cursorShown) {
    EXPECT_EQ(vt.CursorRow(), w.TermRowOf(p.cursorRow));
    EXPECT_EQ(vt.CursorCol(), left + p.cursorCol);
    EXPECT_EQ(vt.CursorShape(), p.blockCursor ? 1 : 2);
  }
}

TEST(TermWriter, EmulatorShowsEveryChangeInEveryModeAndSize) {
  struct Setup {
    ColourMode mode;
    int rows, cols;
  };
  const Setup setups[] = {
      {ColourMode::Ansi16, 25, 80},      {ColourMode::Linux16, 25, 80},
      {ColourMode::TrueColor, 25, 80},   {ColourMode::Ansi16, 30, 100},
      {ColourMode::TrueColor, 26, 81},   {ColourMode::Linux16, 40, 133},
      {ColourMode::Ansi16, 24, 80},      {ColourMode::TrueColor, 24, 100},
      {ColourMode::Linux16, 24, 90},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(testing::Message() << "mode " << int(s.mode) << " " << s.cols << "x" << s.rows);
    std::mt19937 rng(7);
    // A draw below n (the generator's 32 bits taken modulo n, as before).
    auto below = [&rng](size_t n) { return static_cast<int>(rng() % n); };
    TermWriter w(OutputOptions{s.mode, Charset::Utf8, {}});
    w.SetSize(s.rows, s.cols);
    VtermScreen vt(s.rows, s.cols);
    Picture p = Blank();
    for (int frame = 0; frame < 60; ++frame) {
      // Every glyph appears; frames vary from a few cells to whole repaints.
      int changes = frame % 10 == 0 ? 2000 : 1 + below(60);
      for (int i = 0; i < changes; ++i) {
        int idx = (frame % 10 == 0) ? i : below(p.cells.size());
        int run = 1 + below(6);
        uint8_t attr = static_cast<uint8_t>(rng() & 0x7F);
        for (int k = 0; k < run && idx + k < kRows * kCols; ++k)
          p.cells[idx + k] = Cell{static_cast<uint8_t>((frame * 37 + i * 11 + k) & 0xFF), attr};
      }
      p.cursorVisible = rng() % 3 != 0;
      p.cursorRow = 1 + below(kRows);
      p.cursorCol = 1 + below(kCols);
      p.blockCursor = rng() % 2;
      std::string out;
      w.Render(p, out);
      vt.Feed(out);
      ExpectShows(vt, w, p);
      if (HasFatalFailure()) return;
    }
  }
}

struct Fixture {
  TermWriter w{OutputOptions{}};
  Picture p = Blank();
  std::string Frame() {
    std::string out;
    w.Render(p, out);
    return out;
  }
};

TEST(TermWriter, OneCellChangeIsOneMoveAndOneGlyph) {
  Fixture f;
  f.Frame();
  At(f.p, 5, 10).ch = 'x';
  EXPECT_EQ(Visible(f.Frame()), "ESC[5;10Hx");
  At(f.p, 5, 11).ch = 'y';  // the cursor is already there
  EXPECT_EQ(Visible(f.Frame()), "y");
  EXPECT_EQ(f.Frame(), "");  // nothing changed, nothing sent
}

TEST(TermWriter, NearbyChangesOnARowUseTheCheapestWay) {
  Fixture f;
  f.Frame();
  At(f.p, 3, 1).ch = 'a';
  At(f.p, 3, 4).ch = 'b';   // two unchanged blanks between: rewritten
  At(f.p, 3, 40).ch = 'c';  // far away: a forward move
  At(f.p, 4, 1).ch = 'd';   // start of the next row
  EXPECT_EQ(Visible(f.Frame()), "ESC[3Ha  bESC[35Cc^M^Jd");
}

TEST(TermWriter, ColourChangesSendOnlyWhatChanged) {
  struct Case {
    ColourMode mode;
    uint8_t attr;
    const char* bytes;
  };
  const Case cases[] = {
      {ColourMode::Ansi16, 0x0C, "ESC[1HESC[91mA"},
      {ColourMode::Ansi16, 0x17, "ESC[1HESC[44mA"},
      {ColourMode::Ansi16, 0x1E, "ESC[1HESC[93;44mA"},
      {ColourMode::Ansi16, 0x01, "ESC[1HESC[34mA"},
      {ColourMode::Linux16, 0x0C, "ESC[1HESC[1;31mA"},
      {ColourMode::Linux16, 0x03, "ESC[1HESC[36mA"},
      {ColourMode::TrueColor, 0x0C, "ESC[1HESC[38;2;255;85;85mA"},
      {ColourMode::TrueColor, 0x60, "ESC[1HESC[38;2;0;0;0;48;2;170;85;0mA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " attr " << std::hex << int(c.attr));
    TermWriter w(OutputOptions{c.mode, Charset::Utf8, {}});
    Picture p = Blank();
    std::string out;
    w.Render(p, out);
    At(p, 1, 1) = Cell{'A', c.attr};
    out.clear();
    w.Render(p, out);
    EXPECT_EQ(Visible(out), c.bytes);
  }
  // Back from bright to normal on the Linux console: bold off, colour kept.
  TermWriter w(OutputOptions{ColourMode::Linux16, Charset::Utf8, {}});
  Picture p = Blank(0x0F);
  std::string out;
  w.Render(p, out);
  At(p, 1, 1) = Cell{'A', 0x07};
  out.clear();
  w.Render(p, out);
  EXPECT_EQ(Visible(out), "ESC[1HESC[22mA");
}

TEST(TermWriter, CentredInALargerTerminal) {
  TermWriter w;
  w.SetSize(31, 100);
  EXPECT_EQ(w.Top(), 3);
  EXPECT_EQ(w.Left(), 10);
  Picture p = Blank();
  At(p, 1, 1) = Cell{'A', 0x1F};
  At(p, 25, 80) = Cell{'Z', 0x1F};
  VtermScreen vt(31, 100);
  std::string out;
  w.Render(p, out);
  vt.Feed(out);
  EXPECT_EQ(vt.Cell(4, 11).text, "A");
  EXPECT_EQ(vt.Cell(28, 90).text, "Z");
  EXPECT_EQ(vt.Cell(4, 11).bg, 1);
  EXPECT_EQ(vt.Cell(3, 11).bg, -1);  // outside the area: the terminal's own colours
  EXPECT_EQ(vt.Cell(4, 10).bg, -1);
}

TEST(TermWriter, SmallTerminalGetsANoticeUntilResized) {
  TermWriter w;
  w.SetSize(10, 40);
  VtermScreen vt(10, 40);
  Picture p = Blank(0x1F);
  At(p, 1, 1).ch = 'A';
  std::string out;
  w.Render(p, out);
  vt.Feed(out);
  EXPECT_NE(vt.Dump().find("at least 80 x 24"), std::string::npos) << vt.Dump();
  EXPECT_NE(vt.Dump().find("(now 40 x 10)"), std::string::npos) << vt.Dump();
  EXPECT_NE(vt.Dump().find("Ctrl+C to leave"), std::string::npos) << vt.Dump();
  EXPECT_FALSE(vt.CursorVisible());
  out.clear();
  w.Render(p, out);
  EXPECT_EQ(out, "");  // the notice is written once
  w.SetSize(25, 80);
  vt.Resize(25, 80);
  out.clear();
  w.Render(p, out);
  vt.Feed(out);
  ExpectShows(vt, w, p);
}

// 24 rows: rows 1-24 fill the terminal and row 25 is left out. One row
// fewer is too small.
TEST(TermWriter, TwentyFourRowsShowTheRowsThatMatter) {
  Picture p = Blank();
  for (int r = 1; r <= kRows; ++r) At(p, r, 1) = Cell{static_cast<uint8_t>('A' + r - 1), 0x1F};
  TermWriter w;
  w.SetSize(24, 80);
  ASSERT_FALSE(w.TooSmall());
  VtermScreen vt(24, 80);
  std::string out;
  w.Render(p, out);
  vt.Feed(out);
  EXPECT_EQ(vt.Cell(1, 1).text, "A");
  EXPECT_EQ(vt.Cell(24, 1).text, "X");
  EXPECT_EQ(w.AreaRowOf(24), 24);  // where a click on the last row lands
  w.SetSize(23, 80);
  EXPECT_TRUE(w.TooSmall());
}

// A window of the terminal's own size (TVKLIST's): drawn from the top left
// corner, whole; then only what changed; the console's picture after it is
// drawn whole again.
TEST(TermWriter, AWindowFillsTheTerminalAndSendsOnlyItsChanges) {
  const int rows = 30, cols = 100;
  TermWriter w;
  w.SetSize(rows, cols);
  std::vector<Cell> cells(static_cast<size_t>(rows * cols), Cell{' ', 0x07});
  for (int c = 0; c < cols; ++c) cells[static_cast<size_t>(c)] = Cell{static_cast<uint8_t>('a' + c % 26), 0x1E};
  cells.back() = Cell{'Z', 0x4F};
  VtermScreen vt(rows, cols);
  std::string out;
  w.RenderWindow(cells, rows, cols, false, 1, 1, out);
  vt.Feed(out);
  EXPECT_EQ(vt.Text(1, 1, 5), "abcde");
  EXPECT_EQ(vt.Cell(1, 100).text, "v");
  EXPECT_EQ(vt.Cell(1, 1).fg, 14);
  EXPECT_EQ(vt.Cell(30, 100).text, "Z");
  EXPECT_EQ(vt.Cell(30, 100).bg, 4);
  cells[static_cast<size_t>(15 * cols + 50)] = Cell{'!', 0x07};
  out.clear();
  w.RenderWindow(cells, rows, cols, true, 16, 51, out);
  vt.Feed(out);
  EXPECT_LT(out.size(), 30u) << Visible(out);
  EXPECT_EQ(vt.Cell(16, 51).text, "!");
  EXPECT_TRUE(vt.CursorVisible());
  EXPECT_EQ(vt.CursorRow(), 16);
  EXPECT_EQ(vt.CursorCol(), 51);
  out.clear();
  w.Render(Blank(), out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "the console's picture drawn over the window's leftovers";
}

TEST(TermWriter, TinyTerminalNoticeIsCutToFit) {
  TermWriter w;
  w.SetSize(2, 12);
  VtermScreen vt(2, 12);
  std::string out;
  w.Render(Blank(), out);
  vt.Feed(out);
  EXPECT_EQ(vt.Text(1, 1, 12), "This program");
  EXPECT_EQ(vt.Text(2, 1, 12), "of at least ");
}

TEST(TermWriter, CursorShapesForXtermAndTheLinuxConsole) {
  for (bool linuxCursor : {false, true}) {
    OutputOptions o;
    o.linuxCursor = linuxCursor;
    TermWriter w(o);
    Picture p = Blank();
    p.cursorVisible = true;
    p.cursorRow = 2;
    p.cursorCol = 3;
    std::string out;
    w.Render(p, out);
    EXPECT_NE(out.find(linuxCursor ? "\x1b[?2c" : "\x1b[3 q"), std::string::npos) << Visible(out);
    p.blockCursor = true;
    out.clear();
    w.Render(p, out);
    EXPECT_EQ(Visible(out), linuxCursor ? "ESC[?6c" : "ESC[1 q");
    EXPECT_EQ(out.find(" q") != std::string::npos, !linuxCursor);
  }
}

TEST(TermWriter, RawCp437OutputNeverSendsControlBytes) {
  TermWriter w(OutputOptions{ColourMode::Ansi16, Charset::Cp437, {}});
  Picture p = Blank();
  for (int i = 0; i < 256; ++i) p.cells[i] = Cell{static_cast<uint8_t>(i), 0x07};
  std::string out;
  w.Render(p, out);
  // Only our own escape sequences and line moves may be control bytes.
  std::string stripped;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 27) {
      ++i;
      if (out[i] == '[')
        while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
      ++i;
      continue;
    }
    if (out[i] == '\r' || out[i] == '\n' || out[i] == '\b') continue;
    stripped += out[i];
  }
  for (unsigned char c : stripped) EXPECT_TRUE(c >= 32 && c != 127) << int(c);
  EXPECT_NE(stripped.find("\xdb\xdc\xdd"), std::string::npos);  // high glyphs are raw bytes
}

// A Latin-1 terminal: its own characters for what Latin-1 has, line drawing
// through the DEC Special Graphics set shifted in and out only where the
// glyph kind changes, ASCII stand-ins for the rest, and never a byte that is
// a control there (the C1 range 128-159 included).
TEST(TermWriter, Latin1TerminalGetsItsSetLineDrawingAndAsciiForTheRest) {
  TermWriter w(OutputOptions{ColourMode::Ansi16, Charset::Other, "ISO-8859-1"});
  Picture p = Blank();
  const std::string row = "\xda\xc4\xbf\xc9\xcd\xbb\x82\x9c\xf8\xdb\x01\xb1" "Ab";  // ┌─┐╔═╗é£°█☺▒Ab
  for (size_t i = 0; i < row.size(); ++i) p.cells[i] = Cell{static_cast<uint8_t>(row[i]), 0x07};
  std::string out;
  w.Render(p, out);
  EXPECT_NE(out.find("\x1b(0lqklqk\x1b(B\xe9\xa3\xb0#o\x1b(0a\x1b(BAb"), std::string::npos) << Visible(out);
  for (unsigned char c : out) EXPECT_FALSE(c >= 0x80 && c < 0xA0) << int(c);
  for (int b = 0; b < 256; ++b) {
    std::string g = w.Glyph(static_cast<uint8_t>(b));
    ASSERT_FALSE(g.empty()) << b;
    if (g[0] != 27) {
      EXPECT_EQ(g.size(), 1u) << b;
    }
    for (unsigned char c : g) EXPECT_TRUE(c == 27 || (c >= 32 && c != 127 && (c < 0x80 || c >= 0xA0))) << b;
  }
  // The set is said once per change, not per cell; a repaint after losing
  // track says it again.
  Picture q = p;
  q.cells[0] = Cell{0xC4, 0x07};
  out.clear();
  w.Render(q, out);
  EXPECT_EQ(Visible(out).find("ESC(B"), std::string::npos) << Visible(out);
}

TEST(ComposePicture, BlinkPointerAndCursor) {
  Console con;
  con.SetCell(1, 1, 'B', MakeAttr(16 + 14, 1));  // blinking yellow on blue
  con.SetCell(2, 2, 'P', 0x1F);
  PictureInput in;
  in.blinkOn = true;
  Picture on = ComposePicture(con, in);
  EXPECT_EQ(on.cells[0].attr, 0x1E);
  in.blinkOn = false;
  Picture off = ComposePicture(con, in);
  EXPECT_EQ(off.cells[0].attr, 0x11);  // foreground hidden in the background
  EXPECT_EQ(off.cells[0].ch, 'B');
  in.blinkEnabled = false;
  EXPECT_EQ(ComposePicture(con, in).cells[0].attr, 0x1E);  // steady when blinking is off

  in.pointerShown = true;
  in.pointerRow = 2;
  in.pointerCol = 2;
  Picture ptr = ComposePicture(con, in);
  EXPECT_EQ(ptr.cells[kCols + 1].attr, (0x1F & 0x77) ^ 0x77);
  EXPECT_EQ(ptr.cells[kCols + 1].ch, 'P');

  con.Locate(7, 9, 1);
  con.SetCursorShape(6, 7);
  Picture c1 = ComposePicture(con, in);
  EXPECT_TRUE(c1.cursorVisible);
  EXPECT_FALSE(c1.blockCursor);
  EXPECT_EQ(c1.cursorRow, 7);
  EXPECT_EQ(c1.cursorCol, 9);
  con.SetCursorShape(1, 7);
  EXPECT_TRUE(ComposePicture(con, in).blockCursor);
  con.SetCursorShape(12, 14);
  EXPECT_FALSE(ComposePicture(con, in).blockCursor);
  con.SetCursorShape(0x20, 0);
  EXPECT_FALSE(ComposePicture(con, in).cursorVisible);
}

TEST(PartingText, LeavesWhatTheLastScreenSaid) {
  TermWriter w;
  Console con;
  con.SetColour(15, 1);
  con.Write("  ESC Key Pressed - Quick Exit To DOS!  \r");
  con.Write("\r");
  EXPECT_EQ(Visible(PartingText(con, w)),
            "ESC[0;97;44m  ESC Key Pressed - Quick Exit To DOS!  ESC[0m^M^J^M^J");
  Console fresh;
  EXPECT_EQ(PartingText(fresh, w), "");
  Console mid;  // text on row 13, cursor further down: leading blank rows dropped
  mid.Locate(13, 19);
  mid.SetColour(10, 0);
  mid.Write("Done!");
  mid.Locate(15, 1);
  EXPECT_EQ(Visible(PartingText(mid, w)), std::string(18, ' ') + "ESC[0;92;40mDone!ESC[0m^M^J^M^J");
}

}  // namespace
}  // namespace tarn
