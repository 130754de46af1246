// The door settings end to end: the real program in a pseudo-terminal with
// the demo door file, keys and mouse as a terminal sends them, and the
// configuration file on disk afterwards.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

// A program directory holding a copy of the demo door file.
struct DemoDir {
  DemoDir() { fs::copy_file(fs::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", dir.path / "TARNVIK.DAT"); }
  std::string Env() const { return "TARNVIK=" + dir.Str("TARNVIK.INI"); }
  std::string Ini() const { return dir.Read("TARNVIK.INI"); }

  TempDir dir;
};

TEST(DoorsE2E, PickedDoorIsEditedAndSaved) {
  DemoDir demo;
  Pty p({"PICK=3", "TITLE OFF", "SOUND OFF"}, {demo.Env()});
  ASSERT_TRUE(p.WaitFor("Registration Code")) << p.Dump();
  // Door 3 shows highlighted in its cell; the input follows "> " on row 21.
  EXPECT_EQ(p.Text(4, 42, 9), "Ravenmoor");
  EXPECT_EQ(p.Cell(4, 42).bg, 4);
  EXPECT_EQ(p.Text(21, 4, 2), "> ");
  EXPECT_EQ(p.Terminal().CursorShape(), 2) << "insert mode: underline cursor";
  p.Send("RAVEN-0042");
  p.Send(key::kEnter);

  ASSERT_TRUE(p.WaitFor("Sysop Alias")) << p.Dump();
  p.Send("night owl");
  p.Send(key::kEnter);

  ASSERT_TRUE(p.WaitFor("Daily Reset")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("> 00:00")) << p.Dump();
  // Overwrite mode over the default: the block cursor, then the new time.
  p.Send(key::kHome);
  p.Send(key::kInsert);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().CursorShape() == 1; })) << "overwrite: block cursor";
  p.Send("04:3");
  ASSERT_TRUE(p.WaitFor("> 04:30")) << p.Dump();
  p.Send(key::kInsert);
  p.Send(key::kEnter);

  ASSERT_TRUE(p.WaitFor("ANSI Only")) << p.Dump();
  p.Send(key::kEnter);

  ASSERT_TRUE(p.WaitFor("The Installation of this Door is Complete!")) << p.Dump();
  int row = 0, col = 0;
  ASSERT_TRUE(p.Find("The Installation of this Door is Complete!", &row, &col));
  EXPECT_EQ(row, 13);
  EXPECT_EQ(col, 19);
  EXPECT_EQ(p.Cell(13, 19).fg, 10);
  p.Send(" ");  // a key ends the three seconds early
  EXPECT_EQ(p.WaitExit(), 0);

  std::string ini = demo.Ini();
  EXPECT_EQ(ini.substr(0, 13), "[BBS SETUP]\r\n") << "the whole file saved";
  EXPECT_NE(ini.find("[Ravenmoor]\r\nREGISTRATION=RAVEN-0042\r\nSysop Alias=night owl\r\ndaily reset=04:30\r\n"
                     "ANSI ONLY=NO\r\n\r\n"),
            std::string::npos)
      << ini;
}

TEST(DoorsE2E, PickedNumberWithoutADoorChangesNothing) {
  DemoDir demo;
  Pty p({"PICK=77", "TITLE OFF", "SOUND OFF"}, {demo.Env()});
  ASSERT_TRUE(p.WaitFor("There is no door number 77")) << p.Dump();
  EXPECT_TRUE(p.Contains("TARNVIK.DAT lists 24 doors"));
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(), 1);
  EXPECT_FALSE(fs::exists(fs::path(demo.Env().substr(8)))) << "no configuration written";
}

TEST(DoorsE2E, DoorListFromTheMainMenuPagedAndChosenWithTheMouse) {
  DemoDir demo;
  Pty p({"TITLE OFF", "SOUND OFF"}, {demo.Env()});
  ASSERT_TRUE(p.WaitFor("Edit Tarnvik Door Settings")) << p.Dump();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(8, 30).bg == 2; })) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Tarnvik Door Manager")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Frostfjord Trade")) << p.Dump();
  EXPECT_EQ(p.Text(21, 6, 9), "Next Page");

  // Resting on Next Page focuses it; a click pages.
  p.MouseMove(21, 8);
  ASSERT_TRUE(p.WaitFor("for Next Page")) << p.Dump();
  p.Click(21, 8);
  ASSERT_TRUE(p.WaitFor("Tidewater Dice")) << p.Dump();
  EXPECT_EQ(p.Text(4, 6, 14), "Tidewater Dice");
  EXPECT_FALSE(p.Contains("Frostfjord Trade"));

  // Door 23 sits in the third cell of the second page.
  p.MouseMove(4, 45);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(4, 42).bg == 4; })) << p.Dump();
  p.Click(4, 45);
  ASSERT_TRUE(p.WaitFor("Auction Hours")) << p.Dump();
  EXPECT_TRUE(p.WaitFor("> 18:00-23:00")) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Lot File")) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("  Done  ")) << p.Dump();

  p.MouseMove(21, 72);
  ASSERT_TRUE(p.WaitFor("to Exit")) << p.Dump();
  p.Click(21, 72);
  ASSERT_TRUE(p.WaitGone("Tarnvik Door Manager")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Edit Tarnvik Door Settings")) << p.Dump();
  p.Send("d");
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);

  std::string ini = demo.Ini();
  EXPECT_NE(ini.find("[Gullrock Auction]\r\nAuction Hours=18:00-23:00\r\nlot file=C:\\TARNVIK\\GULLROCK.LOT\r\n\r\n"),
            std::string::npos)
      << ini;
  EXPECT_EQ(ini.find("[Tidewater Dice]"), std::string::npos) << "only the chosen door";
}

}  // namespace
}  // namespace tarn::test
