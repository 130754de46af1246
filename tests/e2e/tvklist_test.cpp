// TVKLIST end to end: the built viewer in a pseudo-terminal on the demo help
// file, driven by keys and the mouse wheel as a terminal sends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

#include "support/pty.h"

namespace tarn::test {
namespace {

const std::string kHelp = std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.HLP";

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
    EXPECT_NE(p.Output().find("usage: TVKLIST FILE"), std::string::npos) << p.Output();
    EXPECT_NE(p.Output().find("Left/Right"), std::string::npos) << p.Output();
  }
  Pty p({"--version"}, {}, Viewer());
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Output().rfind("TVKLIST ", 0), 0u) << p.Output();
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
    // The clear, the form feed and the bell are glyphs; the tab stops at column 17.
    EXPECT_EQ(p.Text(2, 1, 19), "red " + Utf8("\x1b[2J\x0c\x07") + "      end") << p.Dump();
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
    p.Settle();
    EXPECT_TRUE(p.Contains("Col 17"));
    p.Send(key::kHome);
    ASSERT_TRUE(p.WaitFor("Col 1 ")) << p.Dump();
    p.Send("q");
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

}  // namespace
}  // namespace tarn::test
