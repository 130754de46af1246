#include <gtest/gtest.h>

#include "app/startup.h"
#include "support/session.h"

namespace tarn {
namespace {

using test::Session;

TEST(Options, MatchedAnywhereInTheUpperCasedLine) {
  struct Case {
    const char* line;
    int color, sound, title, pick, base;
  };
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
    Session s;
    ApplyOptions(s.run, k.line);
    EXPECT_EQ(s.run.ColorMode, k.color) << k.line;
    EXPECT_EQ(s.run.SoundOff, k.sound) << k.line;
    EXPECT_EQ(s.run.TitleOff, k.title) << k.line;
    EXPECT_EQ(s.run.PickedDoor, k.pick) << k.line;
    EXPECT_EQ(s.run.DoorPageBase, k.base) << k.line;
  }
}

TEST(StartUp, MissingDoorFileBeepsAndEnds) {
  Session s;
  s.host.env["TARNVIK"] = "c:\\tarnvik\\tarnvik.ini";
  s.host.WriteFile("TARNVIK/TARNVIK.INI", "[BBS]\r\n");
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(s.run.ProgramDir, "C:\\TARNVIK\\");
  EXPECT_EQ(s.run.ConfigPath, "C:\\TARNVIK\\TARNVIK.INI");
  EXPECT_EQ(s.Text(1, 1, 36), "Missing file: C:\\TARNVIK\\TARNVIK.DAT");
  EXPECT_EQ(s.run.con.Row(), 2);
  EXPECT_EQ(s.host.bells, 1);
  EXPECT_EQ(s.host.ReadFile("TARNVIK/TARNVIK.INI"), "[BBS]\r\n");  // nothing read or written
}

TEST(StartUp, VariableWithoutTheFileNameIsExplained) {
  Session s;
  s.host.env["TARNVIK"] = "C:\\TARNVIK\\";
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_TRUE(s.run.con.Find("TARNVIK must hold the full path of TARNVIK.INI"));
}

TEST(StartUp, HostPathIsAccepted) {
  Session s;
  std::string dir = s.host.Dir().string();
  s.host.env["TARNVIK"] = dir + "/bbs/TARNVIK.INI";
  auto status = s.Play(StartUp);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(s.run.con.Find("Missing file: "));
}

}  // namespace
}  // namespace tarn
