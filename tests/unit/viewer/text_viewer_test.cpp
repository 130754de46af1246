// The TVKLIST viewer: how a file becomes rows, and the viewer's keys on the
// scripted host.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "host/keys.h"
#include "pc/pc.h"
#include "support/probe_host.h"
#include "support/screen.h"

namespace tarn {
namespace {

struct LayoutCase {
  const char* name;
  std::string file;
  std::vector<std::string> rows;  // what each row shows, cell for cell
};

const std::vector<LayoutCase> kLayout = {
    {"LineEnds", "a\r\nb\nc", {"a", "b", "c"}},
    {"LoneCarriageReturnIsAGlyph", "c\rd", {"c\rd"}},
    {"LastLineEndMakesNoEmptyRow", "a\r\n", {"a"}},
    {"BlankLinesKept", "a\r\n\r\nb", {"a", "", "b"}},
    {"EmptyFileHasNoRows", "", {}},
    {"DosEndOfFileMarkIsNoText", "a\r\n\x1a", {"a"}},
    {"MarkupCharactersAreCharacters", "sysop@bbs {x} ~`^| *{ %} \\\\ C:\\T", {"sysop@bbs {x} ~`^| *{ %} \\\\ C:\\T"}},
    {"GraveAccentPairIsNoLineBreak", "one``two", {"one``two"}},
    {"TabsToEveryEighthColumn", "a\tb\t\tc\t", {"a       b               c       "}},
    {"WideRowsKeptWhole", std::string(100, 'x'), {std::string(100, 'x')}},
    {"ColourSequencesTakeNoCell", "a\x1b[1;31mb\x1b[mc\x1b[0;5;44md", {"abcd"}},
    {"CursorRightBecomesSpaces", "a\x1b[5Cb\x1b[Cc", {"a     b c"}},
    {"CursorRightGoesNoFurtherThanAScreen", "\x1b[99999999999C|", {std::string(80, ' ') + "|"}},
    {"OtherSequencesShowAsWritten", "a\x1b[2J\x1b[5;5Hb\x1b[?7lc\x1b(B", {"a\x1b[2J\x1b[5;5Hb\x1b[?7lc\x1b(B"}},
    {"UnfinishedSequenceShowsAsWritten", "a\x1b[1;3", {"a\x1b[1;3"}},
    {"ControlBytesAreGlyphs", std::string("\x00\x07\x08\x0b\x0c\x1a\x1b\x7f" "e", 9), {std::string("\x00\x07\x08\x0b\x0c\x1a\x1b\x7f" "e", 9)}},
    {"HighAndC1BytesAreGlyphs", "\x9b\x85\xdb\xb0\xff", {"\x9b\x85\xdb\xb0\xff"}},
};

TEST(ViewerLayout, Rows) {
  for (const LayoutCase& c : kLayout) {
    ViewerText t(c.file);
    std::vector<std::string> shown;
    for (size_t i = 0; i < t.LineCount(); ++i) shown.push_back(t.Plain(i));
    EXPECT_EQ(shown, c.rows) << c.name;
  }
}

TEST(ViewerLayout, ColoursFollowTheSequencesAndCarryIntoTheNextLines) {
  struct Case {
    const char* name;
    std::string file;
    size_t line, col;
    int fg, bg;
  };
  const Case cases[] = {
      {"PlainTextIsLightGrey", "x", 0, 0, 7, 0},
      {"BoldRed", "\x1b[1;31mx", 0, 0, 12, 0},
      {"BlinkingWhiteOnBlue", "\x1b[0;1;5;37;44mx", 0, 0, 31, 1},
      {"EmptyResets", "\x1b[1;31m\x1b[mx", 0, 0, 7, 0},
      {"BrightOnWhatWasThere", "\x1b[32m\x1b[1mx", 0, 0, 10, 0},
      {"NormalIntensity", "\x1b[1;36m\x1b[22mx", 0, 0, 3, 0},
      {"ReverseAsTheRendererDoes", "\x1b[7mx", 0, 0, 0, 7},
      {"DefaultColours", "\x1b[1;31;42m\x1b[39;49mx", 0, 0, 15, 0},
      {"BrightColours", "\x1b[93;104mx", 0, 0, 14, 1},
      {"CarriedIntoTheNextLine", "\x1b[1;33mhead\r\nbody", 1, 0, 14, 0},
      {"CarriedPastManyLines", "\x1b[34m" + std::string(300, '\n') + "z", 300, 0, 1, 0},
      {"CursorRightBlanksInTheColour", "\x1b[41m\x1b[3Cx", 0, 1, 7, 4},
  };
  for (const Case& c : cases) {
    ViewerText t(c.file);
    auto cells = t.Cells(c.line, c.col, 1);
    ASSERT_EQ(cells.size(), 1u) << c.name;
    EXPECT_EQ(cells[0].fg, c.fg) << c.name;
    EXPECT_EQ(cells[0].bg, c.bg) << c.name;
  }
}

TEST(ViewerLayout, CellsOfAWindowAndLinesFarDown) {
  std::string file;
  for (int i = 0; i < 1000; ++i) file += "L" + std::to_string(i) + "\t" + std::string(i % 200, '-') + "|\r\n";
  ViewerText t(file);
  ASSERT_EQ(t.LineCount(), 1000u);
  for (size_t line : {0u, 63u, 64u, 65u, 130u, 999u}) {
    std::string plain = t.Plain(line);
    EXPECT_EQ(plain, "L" + std::to_string(line) + std::string(8 - std::to_string(line).size() - 1, ' ') +
                         std::string(line % 200, '-') + "|")
        << line;
    auto window = t.Cells(line, 5, 80);
    std::string shown;
    for (const ViewerCell& c : window) shown += static_cast<char>(c.ch);
    EXPECT_EQ(shown, plain.substr(5, 80)) << line;
  }
  EXPECT_TRUE(t.Cells(1000, 0, 80).empty());
}

std::string Numbered(int n) {
  std::string s;
  char buf[32];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "Line %03d\r\n", i);
    s += buf;
  }
  return s;
}

struct Viewing {
  test::ProbeHost host;
  tarn::Pc pc{host};
  std::vector<std::string> firstRows;  // row 1 after every change of it
  Viewing() {
    host.timeLimit = 120;
    host.probe = [this] {
      std::string r = pc.con.Text(1, 1, 8);
      if (firstRows.empty() || firstRows.back() != r) firstRows.push_back(r);
    };
  }
};

TEST(Viewer, KeysScrollThroughTheFile) {
  Viewing v;
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanDown).After(0.05).Key(0, kScanUp).After(0.05);
  v.host.Key(0, kScanPgDn).After(0.05).Key(0, kScanEnd).After(0.05).Key(0, kScanDown).After(0.05);
  v.host.Key(0, kScanPgUp).After(0.05).Key(0, kScanHome).After(0.05).Key(0, kScanUp).After(0.05);
  v.host.Key(' ', kScanSpace).After(0.05).Key('q', 16);
  RunTextViewer(v.pc, "NUMBERS.TXT", Numbered(100));
  EXPECT_EQ(v.firstRows, (std::vector<std::string>{"Line 001", "Line 002", "Line 003", "Line 002", "Line 026",
                                                   "Line 077", "Line 053", "Line 001", "Line 025"}));
  EXPECT_TRUE(v.host.ScriptDone());
}

// A 24-row terminal shows rows 2-25: the text starts on row 2, a page is 23
// rows, and a resize is followed without a key.
TEST(Viewer, OnFewerRowsTheTextFillsTheRowsShownAndPagesByThem) {
  Viewing v;
  int shown = 24;
  // The first text row (row 1, or row 2 below a blank row 1) and the bar's
  // range, as they change.
  std::vector<std::string> seen;
  v.host.probe = [&] {
    const double t = v.host.Now();
    shown = (t >= 0.6 && t < 0.9) ? 25 : 24;
    const std::string bar = test::RowText(v.pc.con, 25);
    const size_t end = bar.find("  Col");
    if (end == std::string::npos) return;
    const int first = test::RowText(v.pc.con, 1) == std::string(80, ' ') ? 2 : 1;
    std::string now = std::to_string(first) + ":" + v.pc.con.Text(first, 1, 8) + "|" + bar.substr(8, end - 8);
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  v.host.At(0.1).Key(0, kScanPgDn).At(0.2).Key(0, kScanDown).At(0.3).Key(0, kScanEnd).At(0.4).Key(0, kScanPgUp);
  v.host.At(0.5).Key(0, kScanHome).At(0.7).Key(0, kScanPgDn).At(0.8).Key(0, kScanEnd).At(1.0).Key('q', 16);
  RunTextViewer(v.pc, "N.TXT", Numbered(100), [&] { return shown; });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "2:Line 001|1-23 of 100", "2:Line 024|24-46 of 100", "2:Line 025|25-47 of 100",
                      "2:Line 078|78-100 of 100", "2:Line 055|55-77 of 100", "2:Line 001|1-23 of 100",
                      "1:Line 001|1-24 of 100", "1:Line 025|25-48 of 100", "1:Line 077|77-100 of 100",
                      "2:Line 077|77-99 of 100"}));
  EXPECT_TRUE(v.host.ScriptDone());
}

TEST(Viewer, TheBarNamesTheFileAndWhereYouAre) {
  Viewing v;
  v.host.Key(0, kScanEnd).After(0.05).Key(27, kScanEsc);
  RunTextViewer(v.pc, "TARNVIK.HLP", Numbered(30));
  std::string bar = test::RowText(v.pc.con, 25);
  EXPECT_EQ(bar.rfind(" TARNVIK.HLP  7-30 of 30", 0), 0u) << bar;
  EXPECT_NE(bar.find("Esc Quit"), std::string::npos);
  EXPECT_TRUE(test::AttrRun(v.pc.con, 25, 1, 80, MakeAttr(0, 3)));
  EXPECT_EQ(v.pc.con.Text(24, 1, 8), "Line 030");
}

TEST(Viewer, AShortFileLeavesTheRestBlankAndDoesNotScroll) {
  Viewing v;
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanPgDn).After(0.05).Key('Q', 16);
  RunTextViewer(v.pc, "A", "only\r\n");
  EXPECT_EQ(v.pc.con.Text(1, 1, 4), "only");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(test::RowText(v.pc.con, r), std::string(80, ' '));
}

TEST(Viewer, ColoursCarryFromRowToRowAsInTheFile) {
  Viewing v;
  v.host.Key('q', 16);
  RunTextViewer(v.pc, "C", "plain \x1b[1;33myellow\r\nstill\r\n\x1b[0;34mblue\x1b[41m on red\r\n\x1b[1mbright");
  const Console& c = v.pc.con;
  EXPECT_EQ(c.At(1, 1).attr, MakeAttr(7, 0));
  EXPECT_EQ(c.At(1, 7).attr, MakeAttr(14, 0));
  EXPECT_EQ(c.At(2, 1).attr, MakeAttr(14, 0));
  EXPECT_EQ(c.At(3, 1).attr, MakeAttr(1, 0));
  EXPECT_EQ(c.At(3, 5).attr, MakeAttr(1, 4));
  EXPECT_EQ(c.At(4, 1).attr, MakeAttr(9, 4));  // bright on the colour the row began with
}

TEST(Viewer, MonochromeShowsPlainBrightOrReverseText) {
  Viewing v;
  v.pc.ColorMode = 0;
  v.host.Key('q', 16);
  RunTextViewer(v.pc, "C", "a\x1b[1;5;31mb\x1b[41mc\x1b[47md\x1b[0;30;46me");
  const Console& c = v.pc.con;
  // Plain, bright (the colour and the blink gone), bright on a dark
  // background, then reverse on light ones.
  const uint8_t expected[] = {MakeAttr(7, 0), MakeAttr(15, 0), MakeAttr(15, 0), MakeAttr(0, 7), MakeAttr(0, 7)};
  for (int col = 1; col <= 5; ++col) EXPECT_EQ(c.At(1, col).attr, expected[col - 1]) << col;
  EXPECT_TRUE(test::AttrRun(c, 25, 1, 80, MakeAttr(0, 7)));
}

TEST(Viewer, LongLinesScrollSideways) {
  // Row 1 is 200 cells wide; the bar says which column is at the left edge.
  std::string wide;
  for (int i = 0; i < 25; ++i) wide += "col" + std::to_string(100 + i) + "..";
  Viewing v;
  std::vector<std::string> seen;  // row 1's first cells and the bar's column, as they change
  v.host.probe = [&] {
    std::string bar = test::RowText(v.pc.con, 25);
    size_t at = bar.find("Col ");
    std::string now = v.pc.con.Text(1, 1, 6) + "|" + (at == std::string::npos ? "" : bar.substr(at, 7));
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  v.host.Key(0, kScanRight).After(0.05).Key(0, kScanRight).After(0.05).Key(0, kScanLeft).After(0.05);
  for (int i = 0; i < 20; ++i) v.host.Key(0, kScanRight).After(0.05);
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanHome).After(0.05).Key(0, kScanLeft).After(0.05).Key('q', 16);
  RunTextViewer(v.pc, "W", wide + "\r\nshort\r\n");
  std::vector<std::string> expected = {"col100|Col 1  ", "col101|Col 9  ", "col102|Col 17 ", "col101|Col 9  "};
  // 200 cells: the steps stop where columns 121-200 show.
  for (int left = 17; left <= 121; left += 8) {
    std::string col = std::to_string(left);
    expected.push_back("col" + std::to_string(100 + left / 8) + "|Col " + col + std::string(3 - col.size(), ' '));
  }
  expected.push_back("col100|Col 1  ");
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(v.host.ScriptDone());
}

TEST(Viewer, AFindBeyondTheRightEdgeScrollsToIt) {
  Viewing v;
  std::string file = Numbered(40) + std::string(150, '.') + "needle" + std::string(10, '.') + "\r\n" + Numbered(40);
  v.host.Type("/NEEDLE\r").After(0.1).Key('q', 16);
  RunTextViewer(v.pc, "F", file);
  int row = 0, col = 0;
  ASSERT_TRUE(v.pc.con.Find("needle", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(test::AttrRun(v.pc.con, row, col, 6, MakeAttr(14, 4)));
  std::string bar = test::RowText(v.pc.con, 25);
  EXPECT_NE(bar.find("Col " + std::to_string(150 - col + 2)), std::string::npos) << bar << " match at " << col;
}

TEST(Viewer, SlashFindsNFindsTheNextAndAMissIsSaid) {
  Viewing v;
  std::vector<int> marked;  // rows with a marked cell, as they change
  v.host.probe = [&] {
    int at = 0;
    for (int r = 1; r <= 24 && !at; ++r)
      if (v.pc.con.At(r, 1).attr == MakeAttr(14, 4)) at = r;
    if (marked.empty() || marked.back() != at) marked.push_back(at);
  };
  v.host.Type("/line 05").When("Find: line 05").Key(13, kScanEnter);
  v.host.After(0.1).Key('n', 49).After(0.1).Type("/xyz\r").After(0.1).Key('q', 16);
  RunTextViewer(v.pc, "N", Numbered(100));
  // Line 050 is brought to row 3; Line 051 is then marked where it is.
  EXPECT_EQ(marked, (std::vector<int>{0, 3, 4, 0}));
  EXPECT_EQ(v.pc.con.Text(3, 1, 8), "Line 050");
  std::string bar = test::RowText(v.pc.con, 25);
  EXPECT_NE(bar.find("Not found: xyz"), std::string::npos) << bar;
}

TEST(Viewer, TheMatchIsMarkedInTheEditColour) {
  Viewing v;
  v.host.Type("/LINE 050\r").After(0.1).Key('q', 16);
  RunTextViewer(v.pc, "N", Numbered(100));
  int row = 0, col = 0;
  ASSERT_TRUE(v.pc.con.Find("Line 050", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(test::AttrRun(v.pc.con, row, 1, 8, MakeAttr(14, 4)));
  EXPECT_EQ(v.pc.con.At(row, 9).attr, MakeAttr(7, 0));
}

TEST(Viewer, EscapeInTheFindPromptOnlyCancels) {
  Viewing v;
  v.host.Type("/abc").After(0.1).Key(27, kScanEsc).After(0.1).Key(0, kScanDown).After(0.1).Key('q', 16);
  RunTextViewer(v.pc, "N", Numbered(50));
  EXPECT_EQ(v.pc.con.Text(1, 1, 8), "Line 002");
  EXPECT_TRUE(v.host.ScriptDone());
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The demo help file: every row fits the screen, and every heading the
// help promises is there.
TEST(DemoHelpFile, FitsTheViewerAndNamesEveryScreen) {
  std::ifstream in(std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.HLP", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  ViewerText t(bytes);
  size_t rawLines = 0;
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++rawLines;
  EXPECT_EQ(t.LineCount(), rawLines);  // DOS line ends throughout
  std::string all;
  for (size_t i = 0; i < t.LineCount(); ++i) {
    std::string plain = t.Plain(i);
    EXPECT_LT(plain.size(), 80u) << plain;
    // Colour is ANSI colour only: nothing else would show as the reader meant.
    for (char c : plain) EXPECT_TRUE(c >= 32 && c < 127) << "line " << i + 1 << ": " << plain;
    all += plain + "\n";
  }
  for (const char* heading : {"THE MAIN MENU", "BBS NODE SETTINGS", "DOOR SETTINGS", "EXTERNAL FILE TRANSFER PROTOCOLS",
                              "CD-ROM FILEBASES", "STARTING TARNSET", "ON LINUX", "FILES"})
    EXPECT_NE(all.find(heading), std::string::npos) << heading;
}

}  // namespace
}  // namespace tarn
