// The real program on the drives of a DOSBox configuration: TARNVIK as the
// DOS path the doors use, the saved file where DOSBox finds it, and a
// configuration that cannot be read ending the program with a message.
#include <gtest/gtest.h>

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
  ASSERT_TRUE(p.WaitUntil(
      [&] {
        if (p.Contains("Tarnvik Door Set Up System")) return true;
        p.Send(" ");
        p.Settle(0.3);
        return false;
      },
      30))
      << p.Dump();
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

}  // namespace
}  // namespace tarn::test
