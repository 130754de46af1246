/*
 * Feeds text with colour codes, line-break codes and ANSI escape sequences to RenderColorText and
 * reads back the screen, the attributes and the cursor. The two large tests are tables whose rows
 * each run in a fresh BareRun with a known colour or cursor position, so no case depends on the
 * one before it. Later tests put several calls on one screen, where the cursor left by one call is
 * the start of the next unless Locate moves it. RenderAt and ReplaceAll are checked at the end.
 */
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "render/render.h"
#include "support/bare_run.h"

namespace tarn {
namespace {

using test::BareRun;

struct Look {
  int row, col;
  std::string text;
  // fg goes past 15 for blinking text: 16 is added, so 16 + 10 is blinking light green.
  int fg, bg;  // expected attribute of the first character
};

// Renders text from (3, 1) and checks where it lands and in which colour.
struct RenderCase {
  const char* name;
  int colorMode;
  std::string text;
  Look look;
};

TEST(Render, ColourCodesAndLooks) {
  // A * before a colour code gives its dark form, 8 less, and % adds 16 for blink: "{" is 14, so
  // "*{" is 6, and "`" is 10, so "%`" is 26. In the ANSI blinking row, 37 gives 7, bold adds 8 and
  // blink 16, hence 31; ANSI red, 1 in the code 41, is colour 4 here.
  const RenderCase cases[] = {
      {"bright code", 1, "`Use", {3, 1, "Use", 10, 0}},
      {"dark code", 1, "*{smart`", {3, 1, "smart", 6, 0}},
      {"blinking code", 1, "%`Use", {3, 1, "Use", 16 + 10, 0}},
      {"dark blinking", 1, "%*~x", {3, 1, "x", 16 + 1, 0}},
      {"black on grey", 1, "\\\\x", {3, 1, "x", 0, 7}},
      {"blinking black on grey", 1, "%\\x", {3, 1, "x", 16, 7}},
      {"mono drops codes, no colour change", 0, "*{smart`", {3, 1, "smart", 0, 0}},
      {"single backslash stays", 1, "C:\\TARNVIK\\", {3, 1, "C:\\TARNVIK\\", 0, 0}},
      {"percent and star alone are shown", 1, "% * x", {3, 1, "% * x", 0, 0}},
      {"ANSI blinking white on red", 1, "\x1b[0;1;5;37;41mX", {3, 1, "X", 31, 4}},
      {"mono dark background is normal", 0, "\x1b[0;1;5;37;41mX", {3, 1, "X", 15, 0}},
      {"mono light background is reverse", 0, "\x1b[0;30;47mX", {3, 1, "X", 0, 15}},
      {"bold first builds on black", 1, "\x1b[1mX", {3, 1, "X", 8, 0}},
      {"empty m is black on black", 1, "\x1b[mX", {3, 1, "X", 0, 0}},
      {"ignored parameter", 1, "\x1b[0;39;32mX", {3, 1, "X", 2, 0}},
      {"dim clears bright only", 1, "\x1b[0;1;5;33;2mX", {3, 1, "X", 16 + 6, 0}},
      {"hidden", 1, "\x1b[0;8mX", {3, 1, "X", 0, 0}},
      {"reverse", 1, "\x1b[7mX", {3, 1, "X", 0, 7}},
  };
  for (const RenderCase& k : cases) {
    BareRun s;
    s.run.pc.ColorMode = k.colorMode;
    // Black on black is set first, so a case that must not change the colour is seen to leave 0 on
    // 0.
    s.run.pc.con.SetColour(0, 0);
    s.run.pc.con.Locate(3, 1);
    RenderColorText(s.run.pc, k.text, 0, 0);
    EXPECT_EQ(s.Text(k.look.row, k.look.col, static_cast<int>(k.look.text.size())), k.look.text) << k.name;
    EXPECT_EQ(s.At(k.look.row, k.look.col).attr, MakeAttr(k.look.fg, k.look.bg)) << k.name;
  }
}

TEST(Render, LineBreakCodes) {
  BareRun s;
  s.run.pc.con.Locate(1, 1);
  RenderColorText(s.run.pc, "a``b```c", 0, 0);
  EXPECT_EQ(s.Text(1, 1, 1), "a");
  EXPECT_EQ(s.Text(2, 1, 1), "b");
  EXPECT_EQ(s.Text(3, 1, 1), "c");
  EXPECT_EQ(s.At(3, 1).attr, MakeAttr(10, 0));  // the third accent is light green
  // CR LF is one line break; mode 2 shows "``" and braces literally.
  RenderColorText(s.run.pc, "x\r\ny", 0, 0);
  // x went to row 3 after c, so one break puts y on row 4; two would put it on row 5.
  EXPECT_EQ(s.Text(4, 1, 1), "y");
  s.run.pc.con.Locate(10, 1);
  RenderColorText(s.run.pc, "{name}``", 2, 0);
  EXPECT_EQ(s.Text(10, 1, 8), "{name}``");
}

struct MoveCase {
  const char* name;
  int row, col;
  std::string seq;
  int toRow, toCol;
};

TEST(Render, CursorSequences) {
  const MoveCase cases[] = {
      {"right stops at 80", 5, 78, "\x1b[5C", 5, 80},
      {"up stops at row 1", 3, 10, "\x1b[10A", 1, 10},
      {"down stops at 25", 20, 1, "\x1b[9B", 25, 1},
      {"left stops at 1", 4, 3, "\x1b[9D", 4, 1},
      {"n below 1 counts as 1", 4, 3, "\x1b[0C", 4, 4},
      {"H row and column", 1, 1, "\x1b[12;40H", 12, 40},
      {"H row only", 1, 5, "\x1b[12H", 12, 1},
      {"H column only", 9, 9, "\x1b[;40H", 1, 40},
      {"f like H", 1, 1, "\x1b[7;7f", 7, 7},
      {"H clamps", 1, 1, "\x1b[99;99H", 25, 80},
      {"save and restore", 6, 6, "\x1b[s\x1b[1;1H\x1b[u", 6, 6},
      {"restore without save", 6, 6, "\x1b[u", 6, 6},
      {"backspace moves left", 6, 6, "\x08\x08", 6, 4},
      {"h swallowed", 6, 6, "\x1b[?7h", 6, 6},
      {"l writes its text", 6, 6, "\x1b[?7l", 6, 9},
  };
  for (const MoveCase& k : cases) {
    BareRun s;
    s.run.pc.con.Locate(k.row, k.col, 1);
    RenderColorText(s.run.pc, k.seq, 0, 0);
    EXPECT_EQ(s.run.pc.con.Row(), k.toRow) << k.name;
    EXPECT_EQ(s.run.pc.con.Col(), k.toCol) << k.name;
  }
  BareRun s;
  s.run.pc.con.Locate(6, 6);
  RenderColorText(s.run.pc, "\x1b[?7l", 0, 0);
  // The three collected characters are written without the l itself, which is why the cursor went
  // from column 6 to 9 in the table.
  EXPECT_EQ(s.Text(6, 6, 3), "[?7");
  s.run.pc.con.Locate(2, 2, 1);
  RenderColorText(s.run.pc, "\x1b[3C", 0, 0);
  EXPECT_FALSE(s.run.pc.con.CursorVisible());  // every move hides the cursor
}

TEST(Render, ClearSequencesKeepRow25) {
  for (const char* seq : {"\x1b[2J", "\x1b[J"}) {
    BareRun s;
    s.run.pc.con.Locate(25, 1);
    s.run.pc.con.Write("status");
    s.run.pc.con.Locate(10, 10);
    s.run.pc.con.Write("text");
    RenderColorText(s.run.pc, seq, 0, 0);
    // The text lies left of the cursor, which stands at column 14, so even ESC[J clears more than
    // what follows the cursor.
    EXPECT_EQ(s.Text(10, 10, 4), "    ") << seq;
    EXPECT_EQ(s.Text(25, 1, 6), "status") << seq;
    EXPECT_EQ(s.run.pc.con.Row(), 1);
  }
}

TEST(Render, EraseToEndOfLineKeepsColumn80) {
  BareRun s;
  s.run.pc.con.Locate(4, 1);
  s.run.pc.con.Write(std::string(80, '#'));
  s.run.pc.con.Locate(4, 10);
  RenderColorText(s.run.pc, "\x1b[K", 0, 0);
  EXPECT_EQ(s.Text(4, 1, 9), std::string(9, '#'));
  EXPECT_EQ(s.Text(4, 10, 70), std::string(70, ' '));
  EXPECT_EQ(s.Text(4, 80, 1), "#");
  EXPECT_EQ(s.run.pc.con.Col(), 10);
}

TEST(Render, MalformedSequences) {
  BareRun s;
  // 42 digits: the first 41 are written, the 42nd dropped.
  s.run.pc.con.Locate(1, 1);
  RenderColorText(s.run.pc, "\x1b" + std::string(42, '7') + "Z", 0, 0);
  // Z comes after the sequence was given up, so it is plain text and takes column 42.
  EXPECT_EQ(s.Text(1, 1, 42), std::string(41, '7') + "Z");
  // A space abandons the sequence: its text is written, the space dropped.
  s.run.pc.con.Locate(2, 1);
  RenderColorText(s.run.pc, "\x1b[12 x", 0, 0);
  EXPECT_EQ(s.Text(2, 1, 4), "[12x");
  // An unfinished sequence at the end writes nothing.
  s.run.pc.con.Locate(3, 1);
  RenderColorText(s.run.pc, "ab\x1b[1;3", 0, 0);
  EXPECT_EQ(s.Text(3, 1, 6), "ab    ");
  // An unknown letter writes the collected text.
  s.run.pc.con.Locate(5, 1);
  RenderColorText(s.run.pc, "\x1b[5q", 0, 0);
  EXPECT_EQ(s.Text(5, 1, 2), "[5");
}

TEST(Render, DoorTextModeAndLineEndAndBeep) {
  BareRun s;
  s.run.pc.con.Locate(15, 1);
  RenderColorText(s.run.pc, "one_two", 0, 1, true);
  EXPECT_EQ(s.Text(15, 1, 3), "one");
  // With the last argument true, the underscore in column 4 moves one row down and one column
  // right, so "two" starts at (16, 5); the line end that follows leads to row 17.
  EXPECT_EQ(s.Text(16, 5, 3), "two");
  EXPECT_EQ(s.run.pc.con.Row(), 17);
  EXPECT_EQ(s.run.pc.con.Col(), 1);
  RenderColorText(s.run.pc, "a_b", 1, 0, false);
  // With the last argument false the underscore is printed.
  EXPECT_EQ(s.Text(17, 1, 3), "a_b");
  EXPECT_EQ(s.host.bells, 1);
}

TEST(Render, RenderAtKeepsVisibilityAndTextIsNotChanged) {
  BareRun s;
  s.run.pc.con.Locate(1, 1, 1);
  std::string text = "}Press ^[{ANY KEY^]} to Continue";
  RenderAt(s.run.pc, 12, 20, text);
  EXPECT_EQ(text, "}Press ^[{ANY KEY^]} to Continue");
  EXPECT_EQ(s.Text(12, 20, 27), "Press [ANY KEY] to Continue");
  // Column 26 is the bracket, still in the colour of }; the { takes effect from column 27. The
  // carets are not shown.
  EXPECT_EQ(s.At(12, 26).attr, MakeAttr(12, 0));
  EXPECT_EQ(s.At(12, 27).attr, MakeAttr(14, 0));
  EXPECT_TRUE(s.run.pc.con.CursorVisible());
}

TEST(Render, ReplaceAll) {
  std::string t = "a``b````";
  ReplaceAll(t, "``", "\r\n");
  // The run of four accents counts as two pairs, each replaced on its own.
  EXPECT_EQ(t, "a\r\nb\r\n\r\n");
  std::string u = "xyz";
  ReplaceAll(u, "q", "w");
  EXPECT_EQ(u, "xyz");
}

}  // namespace
}  // namespace tarn
