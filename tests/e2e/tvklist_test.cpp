// TVKLIST end to end: the built viewer in a pseudo-terminal on the demo help
// file, driven by keys and the mouse wheel as a terminal sends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace tarn::test
