/*
 * Checks the title screen cell by cell: a scripted host stands in for the machine, ShowTitleLogo
 * draws through a Pc, and the assertions then read characters and attributes back from the host's
 * Console. Rows and columns count from 1. The first test goes down the screen in colour, and the
 * second probes the text band and the top letter row with ColorMode 0. The small helpers split an
 * attribute byte into its parts and measure how wide a row's content is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "media/title.h"
#include "pc/pc.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// The attribute byte holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit
// 7, so 0x84 is blinking red on black.
uint8_t Fg(const Cell& c) { return c.attr & 0x0F; }
uint8_t Bg(const Cell& c) { return (c.attr >> 4) & 7; }
bool Blinks(const Cell& c) { return c.attr & 0x80; }

// First and last column of a row that is not blank.
std::pair<int, int> Extent(const Console& con, int row) {
  // Columns start at 1, so 0 can mark "nothing found yet", and a blank row gives {0, 0}.
  int a = 0, b = 0;
  for (int c = 1; c <= kCols; ++c)
    if (con.At(row, c).ch != ' ') {
      if (!a) a = c;
      b = c;
    }
  return {a, b};
}

TEST(ShowTitleLogo, DrawsTheLogoInItsRowsAndColours) {
  ScriptedHost host;
  tarn::Pc pc(host);
  pc.con.ClearText();
  ShowTitleLogo(pc);
  const Console& con = host.Screen();
  SCOPED_TRACE(test::Dump(con));
  for (int r : {1, 2, 3, 4, 16, 19, 20}) EXPECT_EQ(Extent(con, r).first, 0) << "row " << r << " stays empty";
  for (int r : {5, 6, 17, 18}) {
    EXPECT_EQ(Extent(con, r), std::make_pair(2, 79)) << "row " << r;
    EXPECT_EQ(con.Text(r, 2, 78), std::string(78, static_cast<char>(0xC4))) << "row " << r;
    EXPECT_TRUE(test::AttrRun(con, r, 2, 78, MakeAttr(6, 0))) << "brown line on row " << r;
  }
  const int letterColours[] = {2, 6, 12, 13};
  // Start at the opposite ends so that the first row measured replaces both; no single letter row
  // has to span 13 to 68, only the four together.
  int left = kCols, right = 0;
  for (int i = 0; i < 4; ++i) {
    int r = 7 + i;
    left = std::min(left, Extent(con, r).first);
    right = std::max(right, Extent(con, r).second);
    for (int c = 13; c <= 68; ++c) {
      if (con.At(r, c).ch != ' ') {
        EXPECT_EQ(Fg(con.At(r, c)), letterColours[i]) << "row " << r << " col " << c;
      }
    }
  }
  EXPECT_EQ(left, 13);
  EXPECT_EQ(right, 68);
  EXPECT_EQ(con.At(11, 19).ch, static_cast<uint8_t>(0xC9));  // ╔
  EXPECT_EQ(con.At(11, 61).ch, static_cast<uint8_t>(0xBB));  // ╗
  EXPECT_EQ(con.At(14, 19).ch, static_cast<uint8_t>(0xC8));  // ╚
  EXPECT_EQ(con.At(14, 61).ch, static_cast<uint8_t>(0xBC));  // ╝
  EXPECT_EQ(Fg(con.At(12, 19)), 3);
  EXPECT_EQ(Fg(con.At(12, 61)), 3);
  for (int c = 21; c <= 58; ++c) EXPECT_EQ(Bg(con.At(12, c)), 1) << "blue band at column " << c;
  EXPECT_EQ(con.Text(12, 26, 28), "Advanced BBS Door Management");
  EXPECT_TRUE(test::AttrRun(con, 12, 26, 28, MakeAttr(14, 1)));
  EXPECT_EQ(con.Text(13, 20, 41), std::string(41, static_cast<char>(0xCE)));
  EXPECT_TRUE(test::AttrRun(con, 13, 20, 41, MakeAttr(8, 0)));
  EXPECT_EQ(Fg(con.At(12, 14)), 6) << "brown flank";
  EXPECT_EQ(Fg(con.At(13, 66)), 6) << "brown flank";
  EXPECT_EQ(Extent(con, 15), std::make_pair(25, 56));
  int blue = 0;
  for (int c = 25; c <= 56; ++c) {
    const Cell& cell = con.At(15, c);
    // Cells that are not blue must be the shade, and the count then proves that blue occurs at
    // all.
    if (Fg(cell) == 1)
      ++blue;
    else
      EXPECT_TRUE(Blinks(cell) && Fg(cell) == 4 && Bg(cell) == 0) << "blinking red shade at column " << c;
  }
  EXPECT_GT(blue, 0);
  EXPECT_EQ(Fg(con.At(15, 40)), 1) << "the emblem sits in the middle";
  EXPECT_EQ(con.Row(), 20);
  EXPECT_EQ(con.Col(), 1);
  EXPECT_FALSE(con.CursorVisible());
}

TEST(ShowTitleLogo, MonochromeShowsTheBandInReverse) {
  ScriptedHost host;
  tarn::Pc pc(host);
  pc.ColorMode = 0;
  ShowTitleLogo(pc);
  const Console& con = host.Screen();
  EXPECT_EQ(con.Text(12, 26, 28), "Advanced BBS Door Management");
  EXPECT_TRUE(test::AttrRun(con, 12, 21, 38, MakeAttr(0, 15)));
  EXPECT_TRUE(test::AttrRun(con, 7, 13, 3, MakeAttr(15, 0)));
}

}  // namespace
}  // namespace tarn
