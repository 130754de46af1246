// The real program on the drives of a DOSBox configuration: TARNVIK as the
// DOS path the doors use, the saved file where DOSBox finds it, and a
// configuration that cannot be read ending the program with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

std::string DemoDoorFile() {
  std::ifstream in(std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.DAT", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DosboxDrivesE2E, TarnvikAsADosPathOnTheEmulatorsDriveC) {
  TempDir d;
  d.Write("My BBS/TARNVIK/TARNVIK.DAT", DemoDoorFile());
  const std::string conf = "[sdl]\nfullscreen=false\n[autoexec]\nmount c \"" + d.Str("My BBS") + "\"\nkeyb us\n";
  d.Write("dosbox.conf", conf);
  PtyOptions o;
  o.cwd = d.Str();  // on no drive of the file: TARNVIK alone says where
  Pty p({"TITLE OFF"}, {"TARNVIK=C:\\TARNVIK\\TARNVIK.INI", "TARNVIK_DRIVES=" + d.Str("dosbox.conf")}, o);
  ASSERT_TRUE(p.WaitFor("Tarnvik Door Set Up System", 30)) << p.Dump();  // no welcome after TITLE OFF
  p.Send(key::kEsc);
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
  ASSERT_TRUE(d.Exists("My BBS/TARNVIK/TARNVIK.INI"));
  const std::string saved = d.Read("My BBS/TARNVIK/TARNVIK.INI");
  EXPECT_FALSE(saved.empty());

  // DOSBox started with the same file reads what TARNSET wrote.
  if (std::system("command -v dosbox >/dev/null") != 0) GTEST_SKIP() << "dosbox is not installed";
  d.Write("check.conf", conf + "copy C:\\TARNVIK\\TARNVIK.INI C:\\SEEN.INI\nexit\n");
  std::string cmd = "cd '" + d.Str() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf '" +
                    d.Str("check.conf") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(d.Read("My BBS/SEEN.INI"), saved);
}

TEST(DosboxDrivesE2E, UnreadableConfigurationEndsWithItsName) {
  TempDir d;
  d.Write("TARNVIK/TARNVIK.DAT", DemoDoorFile());
  d.Write("dosbox.conf", "[autoexec]\necho no drives here\n");
  PtyOptions o;
  o.cwd = d.Str("TARNVIK");
  Pty p({}, {"TARNVIK=" + d.Str("TARNVIK/TARNVIK.INI"), "TARNVIK_DRIVES=" + d.Str("dosbox.conf")}, o);
  EXPECT_EQ(p.WaitExit(10), 1);
  EXPECT_NE(p.Output().find("mounts no drive"), std::string::npos) << p.Dump();
  EXPECT_FALSE(d.Exists("TARNVIK/TARNVIK.INI"));  // nothing written on a guessed drive
}

// Without TARNVIK under TARNVIK_DRIVES, the installer changes the
// [autoexec] section DOSBox runs as its AUTOEXEC.BAT, never a C:\AUTOEXEC.BAT
// DOSBox does not run; DOSBox started with the file then finds %TARNVIK%
// and the program directory on its PATH.
TEST(DosboxDrivesE2E, InstallerSetsTarnvikInTheAutoexecSectionDosboxRuns) {
  TempDir d;
  d.Write("bbs/TarnvikDoors/TARNVIK.INI", "[Tarnvik]\r\nbbsname=Night Owl\r\n");
  d.Write("bbs/AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\DOS\r\n");
  const std::string conf = "[sdl]\nfullscreen=false\n\n[autoexec]\n# the BBS\nmount c \"" + d.Str("bbs") +
                           "\"\n  PATH Z:\\\n";
  d.Write("dosbox.conf", conf);
  PtyOptions o;
  o.cwd = d.Str("bbs/TarnvikDoors");
  Pty p({}, {"TARNVIK_DRIVES=" + d.Str("dosbox.conf")}, o);
  ASSERT_TRUE(p.WaitFor("SET TARNVIK=C:\\TARNVI~1\\TARNVIK.INI")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Hit [ENTER] to change it")) << p.Dump();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("DOSBox configuration updated")) << p.Dump();
  EXPECT_EQ(p.WaitExit(10), 0);
  EXPECT_EQ(d.Read("dosbox.conf"), "[sdl]\nfullscreen=false\n\n[autoexec]\n# the BBS\nmount c \"" + d.Str("bbs") +
                                       "\"\nSET TARNVIK=C:\\TARNVI~1\\TARNVIK.INI\nPATH = C:\\TARNVI~1;Z:\\\n");
  EXPECT_EQ(d.Read("dosbox.conf.tvk"), conf);
  EXPECT_EQ(d.Read("bbs/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\DOS\r\n");  // DOSBox never runs it

  if (std::system("command -v dosbox >/dev/null") != 0) GTEST_SKIP() << "dosbox is not installed";
  std::ifstream probe(DOSPROBE_COM, std::ios::binary);
  std::stringstream bytes;
  bytes << probe.rdbuf();
  d.Write("p/DOSPROBE.COM", bytes.str());
  d.Write("p/IN.TXT", "V TARNVIK\nV PATH\n");
  d.Write("check.conf", d.Read("dosbox.conf") + "mount p \"" + d.Str("p") + "\"\np:\\dosprobe p:\\in.txt p:\\out.txt\nexit\n");
  d.Mkdir("home");
  std::string cmd = "cd '" + d.Str() + "' && HOME='" + d.Str("home") +
                    "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 60 dosbox -conf '" + d.Str("check.conf") +
                    "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string ini;
  for (unsigned char c : d.Read("bbs/TarnvikDoors/TARNVIK.INI")) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", c);
    ini += hex;
  }
  EXPECT_EQ(d.Read("p/OUT.TXT"), "V TARNVIK\r\n= C:\\TARNVI~1\\TARNVIK.INI\r\nD " + ini +
                                     "\r\nR 0\r\nV PATH\r\n= C:\\TARNVI~1;Z:\\\r\nR 3\r\n");
}

}  // namespace
}  // namespace tarn::test
