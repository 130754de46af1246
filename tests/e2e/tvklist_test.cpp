// TVKLIST end to end: the built viewer in a pseudo-terminal on the demo help
// file, driven by keys and the mouse wheel as a terminal sends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/temp_dir.h"

#include "support/pty.h"

namespace tarn::test {
namespace {

const std::string kHelp = std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.HLP";

// Opens the find prompt and leaves it with nothing typed, which changes
// nothing: once the bar is back, every key sent before has been handled.
void AfterKeysSentSoFar(Pty& p) {
  auto finding = [&] { return p.Terminal().Dump().find(" Find: ") != std::string::npos; };
  p.Send("/");
  ASSERT_TRUE(p.WaitUntil(finding)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitUntil([&] { return !finding(); })) << p.Dump();
}

PtyOptions Viewer() {
  PtyOptions o;
  o.binary = std::string(TVKLIST_DIR) + "/TVKLIST";
  return o;
}

TEST(TvklistE2E, ScrollsFindsAndLeaves) {
  Pty p({kHelp}, {}, Viewer());
  ASSERT_TRUE(p.WaitFor("TARNSET - THE TARNVIK DOOR SET UP SYSTEM")) << p.Dump();
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  1-24 of ")) << p.Dump();
  p.Send(key::kPgDn);
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  25-48 of ")) << p.Dump();
  p.Send(key::kUp);
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  24-47 of ")) << p.Dump();
  // One notch of the wheel down, then one up: three rows each.
  p.Send("\x1b[<65;40;10M");
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  27-50 of ")) << p.Dump();
  p.Send("\x1b[<64;40;10M");
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  24-47 of ")) << p.Dump();
  p.Send(key::kEnd);
  ASSERT_TRUE(p.WaitFor("TARNVIK.HLP   this text")) << p.Dump();
  p.Send(key::kHome);
  ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  1-24 of ")) << p.Dump();
  p.Send("/VOLUME LABEL\r");
  int row = 0, col = 0;
  ASSERT_TRUE(p.WaitUntil([&] { return p.Find("volume label", &row, &col) && row == 3; })) << p.Dump();
  EXPECT_EQ(row, 3);  // brought near the top, and marked
  EXPECT_EQ(p.Cell(row, col).bg, 4);
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_FALSE(p.Terminal().AltScreen());
}

TEST(TvklistE2E, EscapeLeavesAndAMissingFileIsSaid) {
  {
    Pty p({kHelp}, {}, Viewer());
    ASSERT_TRUE(p.WaitFor(" TARNVIK.HLP  1-24 of ")) << p.Dump();
    p.Send(key::kEsc);
    EXPECT_EQ(p.WaitExit(), 0);
  }
  Pty p({"/nonexistent/TARNVIK.HLP"}, {}, Viewer());
  EXPECT_EQ(p.WaitExit(), 1);
  EXPECT_NE(p.Output().find("TVKLIST: cannot open /nonexistent/TARNVIK.HLP"), std::string::npos) << p.Output();
}

TEST(TvklistE2E, WhatIsNoReadableFileGetsOneMessageAndStatusOne) {
  TempDir dir;
  dir.Mkdir("folder");
  ASSERT_EQ(mkfifo(dir.Str("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path, why;
  } cases[] = {
      {dir.Str("folder"), "it is a directory"},
      {dir.Str("fifo"), "it is a pipe (FIFO), not a file"},
      {"/dev/null", "it is a device, not a file"},
      {dir.Str("none"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    Pty p({c.path}, {}, Viewer());
    EXPECT_EQ(p.WaitExit(), 1) << c.path;
    EXPECT_NE(p.Output().find("TVKLIST: cannot open " + c.path + ": " + c.why + "\r\n"), std::string::npos)
        << p.Output();
    EXPECT_FALSE(p.Terminal().AltScreen()) << c.path;
  }
}

TEST(TvklistE2E, HelpAndVersion) {
  {
    Pty p({"--help"}, {}, Viewer());
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_NE(p.Output().find("usage: TVKLIST [--] FILE"), std::string::npos) << p.Output();
    EXPECT_NE(p.Output().find("Left/Right"), std::string::npos) << p.Output();
  }
  Pty p({"--version"}, {}, Viewer());
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Output().rfind("TVKLIST ", 0), 0u) << p.Output();
}

// The command line as tarnset takes one: an unknown dashed word is refused
// with status 2 before the terminal is touched, "--" lets a file named with
// a dash through, and one file it must be.
TEST(TvklistE2E, ArgumentsAsTarnsetTakesThem) {
  TempDir dir;
  dir.Write("-notes.txt", "dashed name\r\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"-q"}, 2, "TVKLIST: unknown option -q\r\nusage: TVKLIST [--] FILE"},
      {{"--no-color", dir.Str("-notes.txt")}, 2, "TVKLIST: unknown option --no-color"},
      {{dir.Str("-notes.txt"), "-x"}, 2, "TVKLIST: unknown option -x"},
      {{}, 2, "usage: TVKLIST [--] FILE"},
      {{"--", "a", "b"}, 2, "usage: TVKLIST [--] FILE"},
  };
  for (const auto& c : cases) {
    Pty p(c.args, {}, Viewer());
    EXPECT_EQ(p.WaitExit(), c.status) << c.said;
    EXPECT_NE(p.Output().find(c.said), std::string::npos) << p.Output();
    EXPECT_FALSE(p.Terminal().AltScreen()) << c.said;
  }
  PtyOptions here = Viewer();
  here.cwd = dir.Str();
  Pty p({"--", "-notes.txt"}, {}, here);
  ASSERT_TRUE(p.WaitFor("dashed name")) << p.Dump();
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(TvklistE2E, ShowsTheTextAsWrittenInColourAndSideways) {
  TempDir dir;
  const std::string text = "sysop@bbs {name} ~`^| \\\\ C:\\DOOR\r\n"
                           "\x1b[1;31mred\x1b[0m \x1b[2J\x0c\x07\tend\r\n" +
                           std::string(90, '-') + "FAR\r\n";
  dir.Write("A.TXT", text);
  for (bool mono : {false, true}) {
    Pty p({dir.Str("A.TXT")}, mono ? std::vector<std::string>{"NO_COLOR=1"} : std::vector<std::string>{}, Viewer());
    ASSERT_TRUE(p.WaitFor("sysop@bbs {name} ~`^| \\\\ C:\\DOOR")) << p.Dump();
    // The clear is left out; the form feed and the bell are glyphs; the tab
    // stops at column 9.
    EXPECT_EQ(p.Text(2, 1, 13), "red " + Utf8("\x0c\x07") + "  end  ") << p.Dump();
    EXPECT_EQ(p.Cell(2, 1).fg, mono ? 15 : 12);  // bold red: bright white without colour
    EXPECT_EQ(p.Cell(2, 5).fg, 7);
    EXPECT_EQ(p.Text(3, 80, 1), "-");
    p.Send(key::kRight);
    ASSERT_TRUE(p.WaitFor("Col 9")) << p.Dump();
    EXPECT_EQ(p.Text(3, 80, 1), "-");
    EXPECT_FALSE(p.Contains("FAR"));
    p.Send(key::kRight);
    ASSERT_TRUE(p.WaitFor("Col 17")) << p.Dump();
    EXPECT_EQ(p.Text(3, 75, 3), "FAR") << p.Dump();
    p.Send(key::kRight);  // no further: every row ends on the screen
    AfterKeysSentSoFar(p);
    EXPECT_TRUE(p.Contains("Col 17")) << p.Dump();
    p.Send(key::kHome);
    ASSERT_TRUE(p.WaitFor("Col 1 ")) << p.Dump();
    p.Send("q");
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

// A BBS screen in a 132x50 window: the whole window is used (rows and
// columns), the screen's cursor sequences are acted on or left out, never
// shown as text, the keys stay on the bar from page to page, and w folds a
// line longer than the window to its end.
TEST(TvklistE2E, UsesTheWholeWindowAndReadsBbsScreens) {
  TempDir dir;
  std::string ans = "\x1b[2J\x1b[H\x1b[1;33;44m WELCOME \x1b[K\x1b[0m\r\n"
                    "\x1b[s\x1b[10Cmoved right\x1b[u\x1b[A\x1b[1B\r\n" +
                    std::string(120, '=') + "|\r\n" + std::string(200, '#') + "END\r\n";
  for (int i = 1; i <= 150; ++i) ans += "\x1b[3" + std::to_string(i % 8) + "mrow " + std::to_string(i) + "\x1b[0m\r\n";
  dir.Write("WELCOME.ANS", ans);
  PtyOptions o = Viewer();
  o.rows = 50;
  o.cols = 132;
  Pty p({dir.Str("WELCOME.ANS")}, {}, o);
  const VtermScreen& vt = p.Terminal();
  auto row = [&](int r) {
    std::string s = vt.Text(r, 1, 132);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  ASSERT_TRUE(p.WaitUntil([&] { return row(50).find(" WELCOME.ANS  1-49 of 154") == 0; })) << p.Dump();
  EXPECT_EQ(row(1), " WELCOME");
  EXPECT_EQ(vt.Cell(1, 2).fg, 14);
  EXPECT_EQ(vt.Cell(1, 2).bg, 1);
  EXPECT_EQ(row(2), std::string(10, ' ') + "moved right");
  EXPECT_EQ(row(3), std::string(120, '=') + "|");  // wider than 80, whole
  EXPECT_EQ(row(4), std::string(132, '#'));
  EXPECT_EQ(row(49), "row 45");
  for (int r = 1; r <= 50; ++r) EXPECT_EQ(row(r).find("[2J"), std::string::npos) << r << "\n" << p.Dump();
  EXPECT_NE(row(50).find("PgUp PgDn Home End / Find n Next w Wrap Esc Quit"), std::string::npos) << row(50);
  p.Send(key::kPgDn);
  ASSERT_TRUE(p.WaitUntil([&] { return row(50).find(" WELCOME.ANS  50-98 of 154") == 0; })) << p.Dump();
  EXPECT_NE(row(50).find("Esc Quit"), std::string::npos) << row(50);
  p.Send(key::kHome);
  p.Send("w");
  ASSERT_TRUE(p.WaitUntil([&] { return row(5) == std::string(68, '#') + "END"; })) << p.Dump();
  EXPECT_NE(row(50).find("  Wrap"), std::string::npos) << row(50);
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_FALSE(vt.AltScreen());
}

// A log another program writes on, then cuts to nothing, then starts again,
// while TVKLIST shows it: followed each time, the viewer never ends.
TEST(TvklistE2E, AFileThatGrowsOrShrinksWhileShownNeverEndsTheViewer) {
  TempDir dir;
  dir.Write("BBS.LOG", "first caller\r\n");
  Pty p({dir.Str("BBS.LOG")}, {}, Viewer());
  ASSERT_TRUE(p.WaitFor(" BBS.LOG  1-1 of 1")) << p.Dump();
  std::ofstream(dir.Str("BBS.LOG"), std::ios::app) << "second caller\r\nthird caller\r\n";
  ASSERT_TRUE(p.WaitFor(" BBS.LOG  1-3 of 3", 5)) << p.Dump();
  EXPECT_EQ(p.Text(3, 1, 12), "third caller");
  p.Send(key::kEnd);
  ASSERT_TRUE(truncate(dir.Str("BBS.LOG").c_str(), 0) == 0);
  ASSERT_TRUE(p.WaitFor(" BBS.LOG  (empty)", 5)) << p.Dump();
  EXPECT_EQ(p.Row(1), "");
  std::ofstream(dir.Str("BBS.LOG"), std::ios::app) << "after the cut\r\n";
  ASSERT_TRUE(p.WaitFor(" BBS.LOG  1-1 of 1", 5)) << p.Dump();
  EXPECT_EQ(p.Text(1, 1, 13), "after the cut");
  EXPECT_FALSE(p.Exited());
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 0);
}

// Numbered lines, "Line 001" on.
std::string Numbered(int n) {
  std::string s;
  char buf[32];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "Line %03d\r\n", i);
    s += buf;
  }
  return s;
}

// A 24-row terminal shows rows 2-25 of the viewer's screen, so the bar stays
// on its last row: the text must start on the first row seen and a page must
// be what is seen. Terminal rows are read here, not the harness's area rows.
TEST(TvklistE2E, On24RowsEveryLineShowsAndPagesMoveByWhatIsSeen) {
  TempDir dir;
  const int kLines = 69;  // three pages of the 23 text rows
  dir.Write("N.TXT", Numbered(kLines));
  PtyOptions o = Viewer();
  o.rows = 24;
  Pty p({dir.Str("N.TXT")}, {}, o);
  const VtermScreen& vt = p.Terminal();
  auto lineAt = [&](int termRow) { return vt.Text(termRow, 1, 8); };
  ASSERT_TRUE(p.WaitUntil([&] { return vt.Text(24, 1, 20) == " N.TXT  1-23 of 69  "; })) << p.Dump();
  EXPECT_EQ(lineAt(1), "Line 001") << p.Dump();

  // Every page's text rows, read once the bar says the page has moved.
  std::vector<std::string> seen;
  auto page = [&](const std::string& range) {
    if (!p.WaitUntil([&] { return vt.Text(24, 1, 8 + static_cast<int>(range.size())) == " N.TXT  " + range; }))
      return false;
    for (int r = 1; r <= 23; ++r) seen.push_back(lineAt(r));
    return true;
  };
  ASSERT_TRUE(page("1-23 of 69")) << p.Dump();
  for (const char* range : {"24-46 of 69", "47-69 of 69"}) {
    p.Send(key::kPgDn);
    ASSERT_TRUE(page(range)) << p.Dump();
  }
  p.Send(key::kPgDn);  // no further at the end
  AfterKeysSentSoFar(p);
  EXPECT_EQ(lineAt(23), "Line 069") << p.Dump();
  for (const char* range : {"24-46 of 69", "1-23 of 69"}) {
    p.Send(key::kPgUp);
    ASSERT_TRUE(page(range)) << p.Dump();
  }
  std::vector<std::string> expected;
  char buf[32];
  for (int first : {1, 24, 47, 24, 1})
    for (int i = first; i < first + 23; ++i) expected.push_back((std::snprintf(buf, sizeof buf, "Line %03d", i), buf));
  EXPECT_EQ(seen, expected);

  p.Send(key::kEnd);
  ASSERT_TRUE(p.WaitUntil([&] { return lineAt(23) == "Line 069"; })) << p.Dump();
  EXPECT_EQ(lineAt(1), "Line 047");
  p.Send(key::kHome);
  ASSERT_TRUE(p.WaitUntil([&] { return lineAt(1) == "Line 001"; })) << p.Dump();

  // A find brings the match into view, marked; near the end too.
  struct Find {
    const char* typed;
    int row;
  } finds[] = {{"/line 040\r", 3}, {"/line 068\r", 22}, {"/line 002\r", 2}};
  for (const Find& f : finds) {
    p.Send(f.typed);
    std::string want = std::string("Line ") + (f.typed + 6);
    want.pop_back();
    ASSERT_TRUE(p.WaitUntil([&] { return lineAt(f.row) == want && vt.Cell(f.row, 1).bg == 4; }))
        << f.typed << p.Dump();
  }

  // Grown to 25 rows the screen is whole again; shrunk back, row 1 goes.
  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitUntil([&] { return vt.Text(25, 1, 20) == " N.TXT  1-24 of 69  "; })) << p.Dump();
  EXPECT_EQ(lineAt(1), "Line 001");
  EXPECT_EQ(lineAt(24), "Line 024");
  p.Resize(24, 80);
  ASSERT_TRUE(p.WaitUntil([&] { return vt.Text(24, 1, 20) == " N.TXT  1-23 of 69  "; })) << p.Dump();
  EXPECT_EQ(lineAt(1), "Line 001");
  EXPECT_EQ(lineAt(23), "Line 023");
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 0);
}

}  // namespace
}  // namespace tarn::test
