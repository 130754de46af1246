// The TVKLIST viewer: how a file becomes rows, the lazy index against the
// whole file's, a file that changes, and the viewer's keys on the scripted
// host's window.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "host/keys.h"
#include "pc/pc.h"
#include "support/probe_host.h"
#include "support/screen.h"
#include "support/temp_dir.h"
#include "viewer/byte_source.h"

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
    {"OtherSequencesAreDropped", "a\x1b[2J\x1b[5;5Hb\x1b[?7lc\x1b[0 q\x1b(B", {"abc\x1b(B"}},
    {"BbsScreenMovesAreDropped", "\x1b[2J\x1b[Hhead\x1b[K\r\n\x1b[s\x1b[1Aup\x1b[u\x1b[?25h", {"head", "up"}},
    {"PrivateColourIsNoColour", "\x1b[?1mx\x1b[>4;2m", {"x"}},
    {"ASequenceTooLongShowsAsWritten", "\x1b[" + std::string(50, '1') + "m", {"\x1b[" + std::string(50, '1') + "m"}},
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

// --- the lazy index against the whole file's --------------------------------

// Files of every shape: BBS text with colours, LF and CR LF, a line without
// an end, ^Z at the end, one line of megabytes, random bytes.
std::vector<std::pair<std::string, std::string>> IndexFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  std::string bbs;
  for (int i = 0; i < 3000; ++i)
    bbs += "\x1b[1;3" + std::to_string(i % 8) + "mLine " + std::to_string(i) + "\x1b[0m\t" +
           std::string(static_cast<size_t>(i % 97), 'x') + (i % 3 ? "\r\n" : "\n");
  files.push_back({"bbs text", bbs});
  files.push_back({"no last line end, ^Z", Numbered(500) + "tail\x1a"});
  files.push_back({"one long line", std::string(1u << 20, 'y') + "needle"});
  std::string random(1u << 19, '\0');
  uint32_t x = 7;
  for (char& c : random) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  files.push_back({"random bytes", random});
  files.push_back({"empty", ""});
  return files;
}

// The file's lines by plain splitting: LF ends a line, a CR before it too.
size_t ReferenceLineCount(std::string bytes) {
  if (!bytes.empty() && bytes.back() == 0x1a) bytes.pop_back();
  size_t n = 0;
  for (char c : bytes) n += c == '\n';
  return n + (!bytes.empty() && bytes.back() != '\n');
}

TEST(ViewerIndex, LazyIndexGivesTheLinesAndMatchesOfTheWholeFile) {
  for (const auto& [name, bytes] : IndexFiles()) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    dir.Write("file", bytes);
    ViewerText whole(bytes);
    const size_t count = whole.LineCount();
    ASSERT_TRUE(whole.Complete());
    EXPECT_EQ(count, ReferenceLineCount(bytes));
    for (size_t block : {size_t{61}, size_t{4096}, size_t{65536}}) {
      SCOPED_TRACE("block " + std::to_string(block));
      auto file = FileSource::Open(dir.Str("file"));
      ASSERT_TRUE(file.ok()) << file.error().reason;
      ViewerText lazy(**file, block);
      // The first screen indexes only what it shows.
      for (size_t l = 0; l < 25; ++l) EXPECT_EQ(lazy.Plain(l), whole.Plain(l)) << l;
      if (count > 200) {
        EXPECT_FALSE(lazy.Complete());
      }
      // A search before the count is known, from a line far ahead, round the end.
      for (const std::string needle : {"line 2999", "NEEDLE", "tail", "\x1b", "no such text"}) {
        size_t l1 = count / 2, c1 = 3, l2 = l1, c2 = c1;
        const bool f1 = lazy.Find(needle, l1, c1), f2 = whole.Find(needle, l2, c2);
        EXPECT_EQ(f1, f2) << needle;
        if (f1 && f2) {
          EXPECT_EQ(std::make_pair(l1, c1), std::make_pair(l2, c2)) << needle;
        }
      }
      // Lines far down, then back up and every 97th in between, cells and colours alike.
      for (size_t l = count; l-- > 0;)
        if (l % 97 == 0 || l + 3 >= count) {
          EXPECT_EQ(lazy.Plain(l), whole.Plain(l)) << l;
          EXPECT_EQ(lazy.Cells(l, 2, 40), whole.Cells(l, 2, 40)) << l;
        }
      EXPECT_EQ(lazy.LineCount(), count);
      EXPECT_TRUE(lazy.Cells(count, 0, 80).empty());
      EXPECT_EQ(lazy.ReadError(), "");
    }
  }
}

TEST(ViewerIndex, AFileThatGrowsOrShrinksIsFollowed) {
  test::TempDir dir;
  dir.Write("log", Numbered(300) + "partial");
  auto file = FileSource::Open(dir.Str("log"));
  ASSERT_TRUE(file.ok());
  ViewerText text(**file, 512);
  EXPECT_EQ(text.LineCount(), 301u);
  EXPECT_FALSE(text.Refresh());  // nothing changed
  // Written on: the last line goes on, new ones follow.
  std::ofstream(dir.Str("log"), std::ios::app) << " now whole\r\n" << Numbered(5);
  EXPECT_TRUE(text.Refresh());
  EXPECT_EQ(text.Plain(300), "partial now whole");
  EXPECT_EQ(text.LineCount(), 306u);
  EXPECT_EQ(text.Plain(305), "Line 005");
  // Cut short: what is gone is no line, what is left still reads.
  ASSERT_EQ(truncate(dir.Str("log").c_str(), 10 * 10 + 4), 0);
  EXPECT_TRUE(text.Refresh());
  EXPECT_EQ(text.LineCount(), 11u);
  EXPECT_EQ(text.Plain(10), "Line");
  EXPECT_TRUE(text.Cells(200, 0, 80).empty());
  size_t line = 0, col = 0;
  EXPECT_FALSE(text.Find("Line 200", line, col));
  ASSERT_EQ(truncate(dir.Str("log").c_str(), 0), 0);
  EXPECT_TRUE(text.Refresh());
  EXPECT_FALSE(text.HasLine(0));
  EXPECT_EQ(text.LineCount(), 0u);
}

TEST(ViewerIndex, WhatIsNoRegularFileIsRefusedWithWhy) {
  test::TempDir dir;
  dir.Mkdir("folder");
  auto folder = FileSource::Open(dir.Str("folder"));
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().reason, "it is a directory");
  auto none = FileSource::Open(dir.Str("none"));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().code, ENOENT);
}

// --- the viewer on the scripted host's window ---------------------------------

std::string WinText(const CellGrid& g, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len && c <= g.Cols(); ++c) s += static_cast<char>(g.At(row, c).ch);
  return s;
}
std::string WinRow(const CellGrid& g, int row) { return WinText(g, row, 1, g.Cols()); }
bool WinFind(const CellGrid& g, const std::string& text, int* row, int* col) {
  for (int r = 1; r <= g.Rows(); ++r) {
    size_t at = WinRow(g, r).find(text);
    if (at != std::string::npos) {
      *row = r;
      *col = static_cast<int>(at) + 1;
      return true;
    }
  }
  return false;
}
bool WinAttrRun(const CellGrid& g, int row, int col, int len, uint8_t attr) {
  for (int c = col; c < col + len; ++c)
    if (g.At(row, c).attr != attr) return false;
  return true;
}

struct Viewing {
  test::ProbeHost host;
  tarn::Pc pc{host};
  std::vector<std::string> firstRows;  // row 1 after every change of it
  explicit Viewing(int rows = 25, int cols = 80) {
    host.windowRows = rows;
    host.windowCols = cols;
    host.timeLimit = 120;
    host.probe = [this] {
      std::string r = WinText(Win(), 1, 1, 8);
      if (firstRows.empty() || firstRows.back() != r) firstRows.push_back(r);
    };
  }
  CellGrid& Win() { return *host.Window(); }
  std::string Bar() { return WinRow(Win(), Win().Rows()); }
  void Run(const std::string& name, std::string_view bytes) {
    ViewerText text(bytes);
    RunTextViewer(pc, name, text);
  }
};

TEST(Viewer, KeysScrollThroughTheFile) {
  Viewing v;
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanDown).After(0.05).Key(0, kScanUp).After(0.05);
  v.host.Key(0, kScanPgDn).After(0.05).Key(0, kScanEnd).After(0.05).Key(0, kScanDown).After(0.05);
  v.host.Key(0, kScanPgUp).After(0.05).Key(0, kScanHome).After(0.05).Key(0, kScanUp).After(0.05);
  v.host.Key(' ', kScanSpace).After(0.05).Key('q', 16);
  v.Run("NUMBERS.TXT", Numbered(100));
  EXPECT_EQ(v.firstRows, (std::vector<std::string>{"Line 001", "Line 002", "Line 003", "Line 002", "Line 026",
                                                   "Line 077", "Line 053", "Line 001", "Line 025"}));
  EXPECT_TRUE(v.host.ScriptDone());
}

// The whole window, whatever its size: the text on every row but the last,
// as wide as the window, a page as many rows; a resize is followed without a
// key; the keys stay on the bar on every page, shortened where it is narrow.
TEST(Viewer, UsesTheWholeWindowAndKeepsItsKeysOnEveryPage) {
  struct Case {
    int rows, cols;
    std::string hints;
  } cases[] = {
      {50, 132, "PgUp PgDn Home End / Find n Next w Wrap Esc Quit"},
      {60, 200, "PgUp PgDn Home End / Find n Next w Wrap Esc Quit"},
      {24, 80, "PgUp PgDn / Find n Next w Wrap Esc Quit"},
      {25, 50, "/ n w Esc"},
      {10, 30, "/ n w Esc"},
  };
  const std::string wide = std::string(150, 'w') + "|";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    Viewing v(c.rows, c.cols);
    std::vector<std::string> bars;
    std::string firstRow;
    v.host.probe = [&] {
      if (firstRow.empty()) firstRow = WinRow(v.Win(), 1);
      if (bars.empty() || bars.back() != v.Bar()) bars.push_back(v.Bar());
    };
    v.host.After(0.05).Key(0, kScanPgDn).After(0.05).Key(0, kScanPgDn).After(0.05).Key('q', 16);
    v.Run("N.TXT", wide + "\r\n" + Numbered(20000));
    EXPECT_EQ(firstRow, wide.substr(0, static_cast<size_t>(std::min(c.cols, 151))) +
                            std::string(static_cast<size_t>(std::max(0, c.cols - 151)), ' '));
    ASSERT_EQ(bars.size(), 3u);
    for (const std::string& bar : bars) {
      EXPECT_EQ(bar.size(), static_cast<size_t>(c.cols));
      EXPECT_NE(bar.find(c.hints), std::string::npos) << "[" << bar << "]";
    }
    // Two pages down: a page is every row but the bar's.
    char top[16];
    std::snprintf(top, sizeof top, "Line %03d", 2 * (c.rows - 1));
    EXPECT_EQ(WinText(v.Win(), 1, 1, 8), top);
  }
  // A resize while it shows: the new size is used at the next wake-up.
  Viewing v(25, 80);
  v.host.At(0.3).Key('q', 16);
  std::vector<int> rowsSeen;
  v.host.probe = [&] {
    if (v.host.Now() > 0.1) v.host.windowRows = 40, v.host.windowCols = 100;
    int row = 0, col = 0;
    if (WinFind(*v.host.Window(), " N.TXT", &row, &col) && (rowsSeen.empty() || rowsSeen.back() != row)) rowsSeen.push_back(row);
  };
  v.Run("N.TXT", Numbered(100));
  EXPECT_EQ(rowsSeen, (std::vector<int>{25, 40}));
}

TEST(Viewer, TheBarNamesTheFileAndWhereYouAre) {
  Viewing v;
  v.host.Key(0, kScanEnd).After(0.05).Key(27, kScanEsc);
  v.Run("TARNVIK.HLP", Numbered(30));
  std::string bar = v.Bar();
  EXPECT_EQ(bar.rfind(" TARNVIK.HLP  7-30 of 30", 0), 0u) << bar;
  EXPECT_NE(bar.find("Esc Quit"), std::string::npos);
  EXPECT_TRUE(WinAttrRun(v.Win(), 25, 1, 80, MakeAttr(0, 3)));
  EXPECT_EQ(WinText(v.Win(), 24, 1, 8), "Line 030");
}

// A file larger than the head start is not counted before its first screen:
// the bar says how far it knows, and End counts it.
TEST(Viewer, ALargeFileIsCountedOnlyWhenItsEndIsAskedFor) {
  Viewing v;
  std::vector<std::string> bars;
  v.host.probe = [&] {
    if (bars.empty() || bars.back() != v.Bar()) bars.push_back(v.Bar());
  };
  v.host.After(0.05).Key(0, kScanEnd).After(0.05).Key('q', 16);
  v.Run("BIG", Numbered(200000));  // 2 MB
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NE(bars[0].find("1-24 of "), std::string::npos) << bars[0];
  EXPECT_NE(bars[0].find("+  Col 1"), std::string::npos) << bars[0];
  EXPECT_NE(bars[1].find("199977-200000 of 200000  Col 1"), std::string::npos) << bars[1];
}

TEST(Viewer, AShortFileLeavesTheRestBlankAndDoesNotScroll) {
  Viewing v;
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanPgDn).After(0.05).Key('Q', 16);
  v.Run("A", "only\r\n");
  EXPECT_EQ(WinText(v.Win(), 1, 1, 4), "only");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(WinRow(v.Win(), r), std::string(80, ' '));
}

TEST(Viewer, ColoursCarryFromRowToRowAsInTheFile) {
  Viewing v;
  v.host.Key('q', 16);
  v.Run("C", "plain \x1b[1;33myellow\r\nstill\r\n\x1b[0;34mblue\x1b[41m on red\r\n\x1b[1mbright");
  const CellGrid& c = v.Win();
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
  v.Run("C", "a\x1b[1;5;31mb\x1b[41mc\x1b[47md\x1b[0;30;46me");
  const CellGrid& c = v.Win();
  // Plain, bright (the colour and the blink gone), bright on a dark
  // background, then reverse on light ones.
  const uint8_t expected[] = {MakeAttr(7, 0), MakeAttr(15, 0), MakeAttr(15, 0), MakeAttr(0, 7), MakeAttr(0, 7)};
  for (int col = 1; col <= 5; ++col) EXPECT_EQ(c.At(1, col).attr, expected[col - 1]) << col;
  EXPECT_TRUE(WinAttrRun(c, 25, 1, 80, MakeAttr(0, 7)));
}

TEST(Viewer, LongLinesScrollSideways) {
  // Row 1 is 200 cells wide; the bar says which column is at the left edge.
  std::string wide;
  for (int i = 0; i < 25; ++i) wide += "col" + std::to_string(100 + i) + "..";
  Viewing v;
  std::vector<std::string> seen;  // row 1's first cells and the bar's column, as they change
  v.host.probe = [&] {
    std::string bar = v.Bar();
    size_t at = bar.find("Col ");
    std::string now = WinText(v.Win(), 1, 1, 6) + "|" + (at == std::string::npos ? "" : bar.substr(at, 7));
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  v.host.Key(0, kScanRight).After(0.05).Key(0, kScanRight).After(0.05).Key(0, kScanLeft).After(0.05);
  for (int i = 0; i < 20; ++i) v.host.Key(0, kScanRight).After(0.05);
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanHome).After(0.05).Key(0, kScanLeft).After(0.05).Key('q', 16);
  v.Run("W", wide + "\r\nshort\r\n");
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

// w folds long lines onto the rows below, to their end, and back; a page is
// rows, not lines, and End shows the last row of the last line.
TEST(Viewer, WrapShowsALongLineToItsEnd) {
  Viewing v;
  std::string file = "short\r\n" + std::string(79, 'a') + "A" + std::string(79, 'b') + "B" + "ccEND\r\n" + Numbered(60);
  std::vector<std::string> tops;  // rows 1-4 and the bar's tail, as they change
  v.host.probe = [&] {
    std::string now = WinText(v.Win(), 1, 1, 5) + "|" + WinText(v.Win(), 2, 79, 2) + "|" + WinText(v.Win(), 3, 80, 1) +
                      "|" + WinText(v.Win(), 4, 1, 5);
    if (tops.empty() || tops.back() != now) tops.push_back(now);
  };
  v.host.After(0.05).Key('w', 17).After(0.05).Key(0, kScanDown).After(0.05).Key(0, kScanDown);
  v.host.After(0.05).Key(0, kScanUp).After(0.05).Key(0, kScanEnd).After(0.05).Key('w', 17).After(0.05).Key('q', 16);
  std::vector<std::string> bars;
  auto probe = v.host.probe;
  v.host.probe = [&] {
    probe();
    if (bars.empty() || bars.back() != v.Bar()) bars.push_back(v.Bar());
  };
  v.Run("W", file);
  ASSERT_GE(tops.size(), 5u) << testing::PrintToString(tops);
  EXPECT_EQ(tops[0], "short|aA| |Line ");   // sideways mode: row 3 is Line 001
  EXPECT_EQ(tops[1], "short|aA|B|ccEND");  // folded: the long line's three rows
  EXPECT_EQ(tops[2], "aaaaa|bB| |Line ");  // one row down: into the folded line
  EXPECT_EQ(tops[3], "bbbbb|  | |Line ");
  EXPECT_EQ(tops[4], tops[2]);
  EXPECT_EQ(WinText(v.Win(), 24, 1, 8), "Line 060");
  bool wrapSaid = false;
  for (const std::string& b : bars) wrapSaid = wrapSaid || b.find("  Wrap") != std::string::npos;
  EXPECT_TRUE(wrapSaid);
  EXPECT_NE(bars.back().find("Col 1"), std::string::npos) << bars.back();
}

// Folded rows at their edges: an empty line is one row, a line of exactly
// one or two widths no more, one a cell longer has a row for that cell; the
// last page ends on the last line's last row and Down there stays put.
TEST(Viewer, WrapStepsRowByRowOverLinesOfWholeWidths) {
  Viewing v;
  const std::string file = "\r\n" + std::string(80, 'x') + "\r\n" + std::string(80, 'a') + std::string(80, 'b') +
                           "\r\n" + std::string(80, 'c') + "d\r\n" + Numbered(30) + std::string(80, 'e') +
                           std::string(80, 'f');
  v.host.After(0.05).Key('w', 17);
  for (int i = 0; i < 6; ++i) v.host.After(0.05).Key(0, kScanDown);
  v.host.After(0.05).Key(0, kScanUp).After(0.05).Key(0, kScanUp);
  v.host.After(0.05).Key(0, kScanEnd).After(0.05).Key(0, kScanDown).After(0.05).Key('q', 16);
  v.Run("EDGES.TXT", file);
  EXPECT_EQ(v.firstRows, (std::vector<std::string>{"        ", "xxxxxxxx", "aaaaaaaa", "bbbbbbbb", "cccccccc",
                                                   "d       ", "Line 001", "d       ", "cccccccc", "Line 009"}));
  EXPECT_EQ(WinRow(v.Win(), 23), std::string(80, 'e'));
  EXPECT_EQ(WinRow(v.Win(), 24), std::string(80, 'f'));
  EXPECT_TRUE(v.host.ScriptDone());
}

// A file another program writes on or cuts short while it is shown: followed
// at the next wake-up, never the end of the viewer.
TEST(Viewer, AFileChangingWhileShownIsFollowed) {
  test::TempDir dir;
  dir.Write("grow.log", Numbered(30));
  auto file = FileSource::Open(dir.Str("grow.log"));
  ASSERT_TRUE(file.ok());
  ViewerText text(**file);
  Viewing v;
  std::vector<std::string> bars;
  bool grown = false, cut = false;
  v.host.probe = [&] {
    std::string bar = v.Bar();
    if (bars.empty() || bars.back() != bar) bars.push_back(bar);
    if (!grown && v.host.Now() > 0.2) {
      std::ofstream(dir.Str("grow.log"), std::ios::app) << Numbered(40).substr(300);
      grown = true;
    }
    if (!cut && v.host.Now() > 1.5) {
      ASSERT_EQ(truncate(dir.Str("grow.log").c_str(), 50), 0);
      cut = true;
    }
  };
  v.host.At(1.0).Key(0, kScanEnd).At(2.5).Key('q', 16);
  RunTextViewer(v.pc, "grow.log", text);
  std::vector<std::string> ranges;
  for (const std::string& b : bars) ranges.push_back(b.substr(11, b.find("  Col") - 11));
  EXPECT_EQ(ranges, (std::vector<std::string>{"1-24 of 30", "1-24 of 40", "17-40 of 40", "1-5 of 5"}));
  EXPECT_EQ(WinText(v.Win(), 5, 1, 8), "Line 005");
}

TEST(Viewer, AFindBeyondTheRightEdgeScrollsToIt) {
  Viewing v;
  std::string file = Numbered(40) + std::string(150, '.') + "needle" + std::string(10, '.') + "\r\n" + Numbered(40);
  v.host.Type("/NEEDLE\r").After(0.1).Key('q', 16);
  v.Run("F", file);
  int row = 0, col = 0;
  ASSERT_TRUE(WinFind(v.Win(), "needle", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(WinAttrRun(v.Win(), row, col, 6, MakeAttr(14, 4)));
  std::string bar = v.Bar();
  EXPECT_NE(bar.find("Col " + std::to_string(150 - col + 2)), std::string::npos) << bar << " match at " << col;
}

TEST(Viewer, SlashFindsNFindsTheNextAndAMissIsSaid) {
  Viewing v;
  std::vector<int> marked;  // rows with a marked cell, as they change
  v.host.probe = [&] {
    int at = 0;
    for (int r = 1; r <= 24 && !at; ++r)
      if (v.Win().At(r, 1).attr == MakeAttr(14, 4)) at = r;
    if (marked.empty() || marked.back() != at) marked.push_back(at);
  };
  v.host.Type("/line 05").When("Find: line 05").Key(13, kScanEnter);
  v.host.After(0.1).Key('n', 49).After(0.1).Type("/xyz\r").After(0.1).Key('q', 16);
  v.Run("N", Numbered(100));
  // Line 050 is brought to row 3; Line 051 is then marked where it is.
  EXPECT_EQ(marked, (std::vector<int>{0, 3, 4, 0}));
  EXPECT_EQ(WinText(v.Win(), 3, 1, 8), "Line 050");
  EXPECT_NE(v.Bar().find("Not found: xyz"), std::string::npos) << v.Bar();
}

TEST(Viewer, TheMatchIsMarkedInTheEditColour) {
  Viewing v;
  v.host.Type("/LINE 050\r").After(0.1).Key('q', 16);
  v.Run("N", Numbered(100));
  int row = 0, col = 0;
  ASSERT_TRUE(WinFind(v.Win(), "Line 050", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(WinAttrRun(v.Win(), row, 1, 8, MakeAttr(14, 4)));
  EXPECT_EQ(v.Win().At(row, 9).attr, MakeAttr(7, 0));
}

TEST(Viewer, EscapeInTheFindPromptOnlyCancels) {
  Viewing v;
  v.host.Type("/abc").After(0.1).Key(27, kScanEsc).After(0.1).Key(0, kScanDown).After(0.1).Key('q', 16);
  v.Run("N", Numbered(50));
  EXPECT_EQ(WinText(v.Win(), 1, 1, 8), "Line 002");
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
