/*
 * Writes to a Console and then checks its cells, colours and cursor, with rows and columns counted
 * from 1. Write and Put act on control characters and move the cursor, while PutGlyphs places
 * bytes at a given spot as plain glyphs. The last test covers the conversion between UTF-8 and
 * code page 437.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"

namespace tarn {
namespace {

std::string Row(const Console& c, int r) { return c.Text(r, 1, kCols); }

TEST(Console, EightyCharactersThenLineBreakMovesOnce) {
  Console c;
  c.Locate(3, 1);
  c.Write(std::string(80, 'x'));
  // After column 80 the cursor waits on row 3, so this line break goes to row 4 and not to 5.
  c.Put(13);
  EXPECT_EQ(c.Row(), 4);
  EXPECT_EQ(c.Col(), 1);
  c.Put('y');
  EXPECT_EQ(c.At(4, 1).ch, 'y');
}

TEST(Console, LongRunFillsRowAfterRowWithoutScrolling) {
  Console c;
  c.Locate(1, 1);
  std::string run;
  // 1920 is 24 rows of 80, with a new letter for each row. Had the text scrolled, the top row
  // would start with B.
  for (int i = 0; i < 1920; ++i) run += static_cast<char>('A' + (i / 80) % 26);
  c.Write(run);
  EXPECT_EQ(c.At(1, 1).ch, 'A');
  EXPECT_EQ(c.At(24, 80).ch, 'A' + 23);
  EXPECT_EQ(c.Row(), 24);
}

TEST(Console, LineBreakOnRow24ScrollsTextAreaOnce) {
  Console c;
  c.Locate(25, 1);
  c.Write("status");
  c.Locate(24, 1);
  c.Write(std::string(80, 'z'));
  c.Put(13);
  EXPECT_EQ(c.Row(), 24);
  EXPECT_EQ(c.Col(), 1);
  EXPECT_EQ(Row(c, 23), std::string(80, 'z'));
  EXPECT_EQ(Row(c, 24), std::string(80, ' '));
  EXPECT_EQ(c.Text(25, 1, 6), "status");
}

TEST(Console, WritingOnRow25NeverScrolls) {
  Console c;
  c.Locate(1, 1);
  c.Write("top");
  c.Locate(25, 1);
  c.Write(std::string(80, 's'));
  EXPECT_EQ(c.Text(1, 1, 3), "top");
  EXPECT_EQ(Row(c, 25), std::string(80, 's'));
}

TEST(Console, ClearTextKeepsRow25AndUsesCurrentColour) {
  Console c;
  c.Locate(25, 1);
  c.Write("bar");
  c.SetColour(15, 1);
  c.ClearText();
  EXPECT_EQ(c.Text(25, 1, 3), "bar");
  EXPECT_EQ(c.At(10, 10).attr, MakeAttr(15, 1));
  EXPECT_EQ(c.Row(), 1);
  EXPECT_EQ(c.Col(), 1);
}

TEST(Console, CursorControlCharacters) {
  struct Case {
    const char* name;
    int startCol;
    std::string text;
    int row, col;
  };
  // A tab goes to the next of columns 1, 9, 17 and so on, even from a stop: eight letters end at
  // column 9, and the tab then gives 17.
  const Case cases[] = {
      {"tab to the next 8k+1", 1, "ab\t", 5, 9},
      {"tab from column 9", 1, std::string(8, 'a') + "\t", 5, 17},
      {"vertical tab homes", 3, "abc\x0b", 1, 1},
      {"28 moves right", 3, "\x1c", 5, 4},
      {"29 moves left", 3, "\x1d", 5, 2},
      {"30 moves up", 3, "\x1e", 4, 3},
      {"31 moves down", 3, "\x1f", 6, 3},
  };
  for (const Case& k : cases) {
    Console c;
    c.Locate(5, k.startCol);
    c.Write(k.text);
    EXPECT_EQ(c.Row(), k.row) << k.name;
    EXPECT_EQ(c.Col(), k.col) << k.name;
  }
}

TEST(Console, BellWritesNothingAndFormFeedClears) {
  Console c;
  int bells = 0;
  c.onBell = [&] { ++bells; };
  c.Locate(7, 7);
  c.Write("x\x07y");
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(c.Text(7, 7, 2), "xy");
  c.Put(12);
  EXPECT_EQ(c.At(7, 7).ch, ' ');
  EXPECT_EQ(c.Row(), 1);
  EXPECT_EQ(c.Col(), 1);
}

TEST(Console, PutGlyphsShowsControlBytesAndStopsAtTheLastColumn) {
  Console c;
  c.Locate(5, 5);
  c.SetColour(14, 4);
  c.Locate(2, 1);
  c.Write("keep");
  c.Locate(5, 5);
  // Columns 10 to 14 take five of the nine bytes. The literal is split because \x07b would be read
  // as a single hex escape.
  EXPECT_EQ(c.PutGlyphs(2, 10, "a\x0c\r\x07" "bcdef", 14), 5);
  EXPECT_EQ(c.Text(2, 10, 6), "a\x0c\r\x07" "b ");
  EXPECT_EQ(c.Text(2, 1, 4), "keep");  // the form feed cleared nothing
  EXPECT_EQ(c.At(2, 10).attr, MakeAttr(14, 4));
  EXPECT_EQ(c.Row(), 5);
  EXPECT_EQ(c.Col(), 5);
  EXPECT_EQ(c.PutGlyphs(3, 79, "xyz"), 2);  // never past column 80
}

TEST(Console, BlinkingForegroundAndHighBackground) {
  Console c;
  c.SetColour(16 + 14, 12);  // blinking yellow on 12, shown as red
  c.Locate(2, 2);
  c.Put('!');
  // Blink goes to bit 7 and the background keeps three bits: 12 & 7 is 4, so the byte is 0xCE.
  EXPECT_EQ(c.At(2, 2).attr, 0x80 | (4 << 4) | 14);
  EXPECT_EQ(c.Fg(), 30);
  EXPECT_EQ(c.Bg(), 12);
}

TEST(Cp437, LiteralsAndRoundTrip) {
  EXPECT_EQ(std::string("█░▒▓"_cp), "\xdb\xb0\xb1\xb2");
  EXPECT_EQ(std::string("■ ☺"_cp), "\xfe \x01");
  EXPECT_EQ(Cp437ToUtf8("\xdb\x01\x7f"), "█☺⌂");
  EXPECT_EQ(Utf8ToCp437("Ä█\r\n"), "\x8e\xdb\r\n");
  // Each byte from 32 up must have a UTF-8 form of its own, or two would come back as one.
  for (int b = 32; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one) << b;
  }
}

}  // namespace
}  // namespace tarn
