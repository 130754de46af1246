/*
 * Checks how ApplyOptions reads the command line and how StartUp gives up when its files or its
 * TARNVIK variable are not usable. Each case gets a fresh BareRun; the StartUp tests set the
 * variable in the scripted environment, run StartUp through Play() and then read the exit status
 * and the screen. None of them creates TARNVIK.DAT, so an exit is expected every time.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "support/bare_run.h"

namespace tarn {
namespace {

using test::BareRun;

TEST(Options, MatchedAnywhereInTheUpperCasedLine) {
  struct Case {
    const char* line;
    // color is 1 unless turned off, while sound and title are 1 when turned off.
    int color, sound, title, pick, base;
  };
  // A pick stops at the first character that is not a digit (2.5 gives 2) and is capped at 32767.
  // The page base is 0 up to door 20 and 20 in the cases above it.
  const Case cases[] = {
      {"", 1, 0, 0, 0, 0},
      {"sound off title off", 1, 1, 1, 0, 0},
      {"   COLOR OFF", 0, 0, 0, 0, 0},
      {"TITLE OFF TITLE ON", 1, 0, 0, 0, 0},
      {"TITLE ON TITLE OFF", 1, 0, 0, 0, 0},  // TITLE ON is tested last and wins
      {"xxSOUND OFFyy", 1, 1, 0, 0, 0},
      {"pick=3", 1, 0, 0, 3, 0},
      {"PICK=  25", 1, 0, 0, 25, 20},
      {"PICK=20", 1, 0, 0, 20, 0},
      {"PICK=", 1, 0, 0, 0, 0},
      {"PICK=x7", 1, 0, 0, 0, 0},
      {"PICK=0", 1, 0, 0, 0, 0},
      {"PICK=2.5", 1, 0, 0, 2, 0},
      {"PICK=99999999", 1, 0, 0, 32767, 20},
  };
  for (const Case& k : cases) {
    BareRun s;
    ApplyOptions(s.run, k.line);
    EXPECT_EQ(s.run.pc.ColorMode, k.color) << k.line;
    EXPECT_EQ(s.run.sound.SoundOff, k.sound) << k.line;
    EXPECT_EQ(s.run.TitleOff, k.title) << k.line;
    EXPECT_EQ(s.run.PickedDoor, k.pick) << k.line;
    EXPECT_EQ(s.run.DoorPageBase, k.base) << k.line;
  }
}

TEST(StartUp, MissingDoorFileBeepsAndEnds) {
  BareRun s;
  s.host.env["TARNVIK"] = "c:\\tarnvik\\tarnvik.ini";
  // The INI file exists, so the missing file is the DAT beside it.
  s.host.WriteFile("TARNVIK/TARNVIK.INI", "[BBS]\r\n");
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(s.run.config.ProgramDir, "C:\\TARNVIK\\");
  EXPECT_EQ(s.run.config.ConfigPath, "C:\\TARNVIK\\TARNVIK.INI");
  // 14 characters of "Missing file: " and 22 of path make 36.
  EXPECT_EQ(s.Text(1, 1, 36), "Missing file: C:\\TARNVIK\\TARNVIK.DAT");
  EXPECT_EQ(s.run.pc.con.Row(), 2);
  EXPECT_EQ(s.host.bells, 1);
  EXPECT_EQ(s.host.ReadFile("TARNVIK/TARNVIK.INI"), "[BBS]\r\n");  // nothing read or written
}

TEST(StartUp, VariableWithoutTheFileNameIsExplained) {
  BareRun s;
  // Ends in a backslash: a folder without a file name.
  s.host.env["TARNVIK"] = "C:\\TARNVIK\\";
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(s.run.pc.con.Find("TARNVIK must hold the full path of TARNVIK.INI"));
}

TEST(StartUp, HostPathIsAccepted) {
  BareRun s;
  std::string dir = s.host.Dir().string();
  // The bbs folder is never made; a complaint about a missing file shows that the path itself was
  // accepted.
  s.host.env["TARNVIK"] = dir + "/bbs/TARNVIK.INI";
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(s.run.pc.con.Find("Missing file: "));
}

// DOS paths in DOS form, host paths as they are on disk; a long message
// breaks between words, never inside the path.
TEST(StartUp, MessagesNamePathsAsTheyAre) {
  // With the message's 14 characters and the file name this makes 74, so a test folder path of
  // seven or more passes 80 columns. The space in "Door Games" is a tempting place for a wrong
  // break.
  const std::string deep = "/Door Games/" + std::string(30, 'd') + "/MyBbs";
  struct Case {
    std::string tarnvik;  // below the test folder when it starts with "/"
    std::string dir;      // the program directory as shown
  } cases[] = {
      {"c:\\tarnvik\\tarnvik.ini", "C:\\TARNVIK\\"},
      {"/srv/MyBbs/tarnvik.ini", "/srv/MyBbs/"},
      {deep + "/TARNVIK.INI", deep + "/"},
  };
  for (const Case& c : cases) {
    BareRun s;
    bool host = c.tarnvik[0] == '/';
    std::string base = host ? s.host.Dir().string() : "";
    s.host.env["TARNVIK"] = base + c.tarnvik;
    auto status = s.Play(StartUp);
    // Also fails when StartUp returns normally, as an empty optional never equals 1.
    ASSERT_EQ(status, 1) << c.tarnvik;
    EXPECT_EQ(s.run.config.ProgramDir, base + c.dir);
    std::string path = base + c.dir + "TARNVIK.DAT";
    std::string shown = test::RowText(s.run.pc.con, 1) + test::RowText(s.run.pc.con, 2);
    // The temporary folder's length depends on the machine, so either layout may be the right one.
    if (("Missing file: " + path).size() <= 80) {
      EXPECT_EQ(s.Text(1, 1, 14 + static_cast<int>(path.size())), "Missing file: " + path);
    } else {
      EXPECT_EQ(s.Text(1, 1, 14), "Missing file: ");
      // The whole path has to start at column 1 of the second row.
      EXPECT_EQ(s.Text(2, 1, static_cast<int>(path.size())), path) << shown;
    }
  }
}

TEST(StartUp, TheExampleOfAFullPathIsNotBrokenInsideIt) {
  BareRun s;
  s.host.env["TARNVIK"] = "C:\\TARNVIK\\";
  ASSERT_TRUE(s.Play(StartUp).has_value());
  int row = 0, col = 0;
  ASSERT_TRUE(s.run.pc.con.Find("C:\\TARNVIK\\TARNVIK.INI", &row, &col)) << test::Dump(s.run.pc.con);
  // Column 1 means the path begins its own row instead of following the words before it.
  EXPECT_EQ(col, 1);
}

}  // namespace
}  // namespace tarn
