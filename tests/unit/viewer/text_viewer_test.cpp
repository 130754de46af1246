// The TVKLIST viewer: how a file becomes rows, and the viewer's keys on the
// scripted host.
#include "viewer/text_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/cp437.h"
#include "host/keys.h"
#include "support/probe_host.h"
#include "support/screen.h"

namespace tarn {
namespace {

struct LayoutCase {
  const char* name;
  std::string file;
  bool colour;
  std::vector<std::string> rows;  // what each row shows
};

const std::vector<LayoutCase> kLayout = {
    {"LineEnds", "a\r\nb\nc\rd", true, {"a", "b", "c", "d"}},
    {"LastLineEndMakesNoEmptyRow", "a\r\n", true, {"a"}},
    {"BlankLinesKept", "a\r\n\r\nb", true, {"a", "", "b"}},
    {"GraveAccentPairBreaksTheLine", "one``two", true, {"one", "two"}},
    {"ColourCodesShowNothing", "}White {Yellow *{brown", true, {"White Yellow brown"}},
    {"MonochromeDropsTheCodesToo", "}White {Yellow", false, {"White Yellow"}},
    {"TabsToTheNextEighthColumn", "a\tb\tc", true, {"a       b       c"}},
    {"WideRowsCutAt80", std::string(100, 'x'), true, {std::string(80, 'x')}},
    {"CursorRightBecomesSpaces", "a\x1b[5Cb", true, {"a     b"}},
    {"ClearsAndMovesLeftOut", "a\x1b[2J\x1b[10;10Hb\x1b[Ac", true, {"abc"}},
    {"UnknownLetterShowsWhatWasCollected", "a\x1b[?7lb", true, {"a[?7b"}},
    {"UnfinishedSequenceAtTheEndShowsNothing", "a\x1b[1;3", true, {"a"}},
    {"ControlsTheConsoleWouldActOnLeftOut", "a\x07\x0c\x1a" "b", true, {"ab"}},
    {"BackspaceMovesNothing", "ab\x08" "c", true, {"abc"}},
    {"GlyphsKept", "\x01\xdb\xb0", true, {"\x01\xdb\xb0"}},
};

TEST(ViewerLayout, Rows) {
  for (const LayoutCase& c : kLayout) {
    auto lines = LayoutViewerText(c.file, c.colour);
    std::vector<std::string> shown;
    for (const ViewerLine& l : lines) shown.push_back(l.plain);
    EXPECT_EQ(shown, c.rows) << c.name;
  }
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
  tarn::Run run{host};
  std::vector<std::string> firstRows;  // row 1 after every change of it
  Viewing() {
    host.timeLimit = 120;
    host.probe = [this] {
      std::string r = run.con.Text(1, 1, 8);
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
  RunTextViewer(v.run, "NUMBERS.TXT", Numbered(100));
  EXPECT_EQ(v.firstRows, (std::vector<std::string>{"Line 001", "Line 002", "Line 003", "Line 002", "Line 026",
                                                   "Line 077", "Line 053", "Line 001", "Line 025"}));
  EXPECT_TRUE(v.host.ScriptDone());
}

TEST(Viewer, TheBarNamesTheFileAndWhereYouAre) {
  Viewing v;
  v.host.Key(0, kScanEnd).After(0.05).Key(27, kScanEsc);
  RunTextViewer(v.run, "TARNVIK.HLP", Numbered(30));
  std::string bar = test::RowText(v.run.con, 25);
  EXPECT_EQ(bar.rfind(" TARNVIK.HLP  7-30 of 30", 0), 0u) << bar;
  EXPECT_NE(bar.find("Esc Quit"), std::string::npos);
  EXPECT_TRUE(test::AttrRun(v.run.con, 25, 1, 80, MakeAttr(0, 3)));
  EXPECT_EQ(v.run.con.Text(24, 1, 8), "Line 030");
}

TEST(Viewer, AShortFileLeavesTheRestBlankAndDoesNotScroll) {
  Viewing v;
  v.host.Key(0, kScanDown).After(0.05).Key(0, kScanPgDn).After(0.05).Key('Q', 16);
  RunTextViewer(v.run, "A", "only\r\n");
  EXPECT_EQ(v.run.con.Text(1, 1, 4), "only");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(test::RowText(v.run.con, r), std::string(80, ' '));
}

TEST(Viewer, ColoursCarryFromRowToRowAsInTheFile) {
  Viewing v;
  v.host.Key('q', 16);
  RunTextViewer(v.run, "C", "plain {yellow\r\nstill\r\n*~blue\x1b[41m on red\r\n\x1b[1mbright");
  const Console& c = v.run.con;
  EXPECT_EQ(c.At(1, 1).attr, MakeAttr(7, 0));
  EXPECT_EQ(c.At(1, 7).attr, MakeAttr(14, 0));
  EXPECT_EQ(c.At(2, 1).attr, MakeAttr(14, 0));
  EXPECT_EQ(c.At(3, 1).attr, MakeAttr(1, 0));
  EXPECT_EQ(c.At(3, 6).attr, MakeAttr(1, 4));
  EXPECT_EQ(c.At(4, 1).attr, MakeAttr(9, 4));  // bright on the colour the row began with
}

TEST(Viewer, SlashFindsNFindsTheNextAndAMissIsSaid) {
  Viewing v;
  std::vector<int> marked;  // rows with a marked cell, as they change
  v.host.probe = [&] {
    int at = 0;
    for (int r = 1; r <= 24 && !at; ++r)
      if (v.run.con.At(r, 1).attr == MakeAttr(14, 4)) at = r;
    if (marked.empty() || marked.back() != at) marked.push_back(at);
  };
  v.host.Type("/line 05").When("Find: line 05").Key(13, kScanEnter);
  v.host.After(0.1).Key('n', 49).After(0.1).Type("/xyz\r").After(0.1).Key('q', 16);
  RunTextViewer(v.run, "N", Numbered(100));
  // Line 050 is brought to row 3; Line 051 is then marked where it is.
  EXPECT_EQ(marked, (std::vector<int>{0, 3, 4, 0}));
  EXPECT_EQ(v.run.con.Text(3, 1, 8), "Line 050");
  std::string bar = test::RowText(v.run.con, 25);
  EXPECT_NE(bar.find("Not found: xyz"), std::string::npos) << bar;
}

TEST(Viewer, TheMatchIsMarkedInTheEditColour) {
  Viewing v;
  v.host.Type("/LINE 050\r").After(0.1).Key('q', 16);
  RunTextViewer(v.run, "N", Numbered(100));
  int row = 0, col = 0;
  ASSERT_TRUE(v.run.con.Find("Line 050", &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_TRUE(test::AttrRun(v.run.con, row, 1, 8, MakeAttr(14, 4)));
  EXPECT_EQ(v.run.con.At(row, 9).attr, MakeAttr(7, 0));
}

TEST(Viewer, EscapeInTheFindPromptOnlyCancels) {
  Viewing v;
  v.host.Type("/abc").After(0.1).Key(27, kScanEsc).After(0.1).Key(0, kScanDown).After(0.1).Key('q', 16);
  RunTextViewer(v.run, "N", Numbered(50));
  EXPECT_EQ(v.run.con.Text(1, 1, 8), "Line 002");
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
  auto lines = LayoutViewerText(bytes, true);
  size_t rawLines = 0;
  for (size_t p = 0; (p = bytes.find("\r\n", p)) != std::string::npos; p += 2) ++rawLines;
  EXPECT_EQ(lines.size(), rawLines);  // no "``" or stray line end hidden in it
  std::string all;
  for (const ViewerLine& l : lines) {
    EXPECT_LT(l.plain.size(), 80u) << l.plain;
    all += l.plain + "\n";
  }
  for (const char* heading : {"THE MAIN MENU", "BBS NODE SETTINGS", "DOOR SETTINGS", "EXTERNAL FILE TRANSFER PROTOCOLS",
                              "CD-ROM FILEBASES", "STARTING TARNSET", "ON LINUX", "FILES"})
    EXPECT_NE(all.find(heading), std::string::npos) << heading;
}

}  // namespace
}  // namespace tarn
