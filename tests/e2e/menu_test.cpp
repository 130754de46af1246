// The program end to end in a pseudo-terminal: a first run through the title
// and welcome into the main menu and out with Escape; the installer on a
// temporary drive C; the help entry with a stand-in viewer on PATH or beside
// the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

std::string DemoDoorFile() {
  std::ifstream in(std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.DAT", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char* kMenuTitle = "Tarnvik Door Set Up System";

TEST(MainMenuE2E, FirstRunShowsTheMenuAndEscapeLeavesThroughTheThankYou) {
  TempDir d;
  d.Write("TARNVIK.DAT", DemoDoorFile());
  Pty p({}, {"TARNVIK=" + (d.path / "TARNVIK.INI").string()});
  // The welcome's first words come after the title logo; a key ends it.
  ASSERT_TRUE(p.WaitFor("Welcome to the TARNVIK DOOR SYSTEM!", 10)) << p.Dump();
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor(kMenuTitle, 30)) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Tarnvik Door Manager")) << p.Dump();  // the status line
  EXPECT_EQ(p.Text(6, 18, 46), "       Configure Your BBS Node Settings       ");
  EXPECT_EQ(p.Cell(6, 30).bg, 2);  // the first entry highlighted, white on green
  EXPECT_TRUE(fs::exists(d.path / "TARNVIK.INI"));  // the first run wrote the default file
  EXPECT_TRUE(fs::exists(d.path / "TARNVIK.KEY"));
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(8, 30).bg == 2; })) << p.Dump();
  p.Send(key::kEsc);
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  EXPECT_FALSE(p.Contains("Quick Exit"));
  p.Send(" ");  // ends the thank-you pause
  EXPECT_EQ(p.WaitExit(10), 0);
  EXPECT_FALSE(p.Terminal().AltScreen());
}

TEST(InstallerE2E, AddsTheSetLineOnDriveCAndSaysWhatToExport) {
  TempDir d;
  d.Write("c/AUTOEXEC.BAT", "ECHO OFF\r\nPATH = C:\\DOS\r\n");
  d.Write("c/TARNVIK/TARNVIK.DAT", DemoDoorFile());
  PtyOptions o;
  o.cwd = (d.path / "c" / "TARNVIK").string();
  Pty p({}, {"-TARNVIK", "TARNVIK_DRIVE_C=" + (d.path / "c").string()}, o);
  ASSERT_TRUE(p.WaitFor("SET TARNVIK=C:\\TARNVIK\\TARNVIK.INI")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Please enter drive letter where AUTOEXEC.BAT is located : ")) << p.Dump();
  p.Send("c\r");
  ASSERT_TRUE(p.WaitFor("AUTOEXEC.BAT updated.")) << p.Dump();
  ASSERT_TRUE(p.WaitFor("Please REBOOT Your Computer, Then Run TARNSET.EXE to Continue...")) << p.Dump();
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(d.Read("c/AUTOEXEC.BAT"),
            "ECHO OFF\r\nSET TARNVIK=C:\\TARNVIK\\TARNVIK.INI\r\nPATH = C:\\TARNVIK;C:\\DOS\r\n");
  EXPECT_EQ(d.Read("c/AUTOEXEC.TVK"), "ECHO OFF\r\nPATH = C:\\DOS\r\n");
  // What was on the screen stays on the terminal afterwards, export line included.
  const std::string exportLine = "export TARNVIK=" + (d.path / "c" / "TARNVIK" / "TARNVIK.INI").string();
  EXPECT_NE(p.Output().find("On Linux, instead:"), std::string::npos);
  std::string shown;
  for (int r = 1; r <= p.Terminal().Rows(); ++r) shown += p.Terminal().Text(r, 1, p.Terminal().Cols());
  EXPECT_NE(shown.find(exportLine.substr(0, 40)), std::string::npos) << p.Dump();
}

TEST(HelpE2E, TheViewerOnPathGetsTheHelpFileAsItsOneArgument) {
  TempDir d;
  // A directory name a shell would split and run things from.
  const fs::path bbs = d.path / "bbs dir;touch x";
  d.Write("bbs dir;touch x/TARNVIK.DAT", DemoDoorFile());
  d.Write("bbs dir;touch x/TARNVIK.KEY", "01-01-1993\r\n");
  d.Write("bbs dir;touch x/tarnvik.hlp", "help\r\n");
  // Named in lower case: found the way DOS would find TVKLIST.
  d.Write("bin/tvklist", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$STUB_OUT\"\n");
  chmod((d.path / "bin/tvklist").c_str(), 0755);
  const std::string out = (d.path / "stub.out").string();
  const char* path = std::getenv("PATH");
  Pty p({"TITLE", "OFF"}, {"TARNVIK=" + (bbs / "TARNVIK.INI").string(), "STUB_OUT=" + out,
                           "PATH=" + (d.path / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_TRUE(p.WaitFor(kMenuTitle, 10)) << p.Dump();
  p.Send(key::kUp);
  p.Send(key::kUp);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(14, 30).bg == 2; })) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(out) && !d.Read("stub.out").empty(); }, 10)) << p.Dump();
  EXPECT_EQ(d.Read("stub.out"), "1|" + (bbs / "tarnvik.hlp").string() + "|");
  EXPECT_FALSE(fs::exists(d.path / "x"));
  EXPECT_FALSE(fs::exists(bbs / "x"));
  // The menu is back, with the first entry highlighted.
  ASSERT_TRUE(p.WaitUntil([&] { return p.Contains(kMenuTitle) && p.Cell(6, 30).bg == 2; }, 10)) << p.Dump();
  p.Send(key::kEsc);
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
}

// Installed as a pair: TARNSET started by its full path, with no viewer on
// PATH, runs the TVKLIST beside its own binary.
TEST(HelpE2E, TheViewerBesideTheProgramIsFoundWhenPathHasNone) {
  TempDir d;
  d.Write("bbs/TARNVIK.DAT", DemoDoorFile());
  d.Write("bbs/TARNVIK.KEY", "01-01-1993\r\n");
  d.Write("bbs/TARNVIK.HLP", "help\r\n");
  fs::create_directories(d.path / "inst/bin");
  fs::copy_file(TARNSET_BINARY, d.path / "inst/bin/tarnset");
  d.Write("inst/bin/TVKLIST", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$STUB_OUT\"\n");
  chmod((d.path / "inst/bin/TVKLIST").c_str(), 0755);
  const std::string out = (d.path / "stub.out").string();
  PtyOptions o;
  o.binary = (d.path / "inst/bin/tarnset").string();
  Pty p({"TITLE", "OFF"}, {"TARNVIK=" + (d.path / "bbs/TARNVIK.INI").string(), "STUB_OUT=" + out,
                           "PATH=/usr/bin:/bin"}, o);
  ASSERT_TRUE(p.WaitFor(kMenuTitle, 10)) << p.Dump();
  p.Send(key::kUp);
  p.Send(key::kUp);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(14, 30).bg == 2; })) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(out) && !d.Read("stub.out").empty(); }, 10)) << p.Dump();
  EXPECT_EQ(d.Read("stub.out"), (d.path / "bbs/TARNVIK.HLP").string() + "|");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Contains(kMenuTitle); }, 10)) << p.Dump();
  p.Send(key::kEsc);
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(10), 0);
}

TEST(HelpE2E, ColorOffReachesTheViewerAsNoColor) {
  for (bool mono : {false, true}) {
    TempDir d;
    d.Write("bbs/TARNVIK.DAT", DemoDoorFile());
    d.Write("bbs/TARNVIK.KEY", "01-01-1993\r\n");
    d.Write("bbs/TARNVIK.HLP", "help\r\n");
    d.Write("bin/TVKLIST", "#!/bin/sh\nprintf '[%s]' \"${NO_COLOR-unset}\" > \"$STUB_OUT\"\n");
    chmod((d.path / "bin/TVKLIST").c_str(), 0755);
    const std::string out = (d.path / "stub.out").string();
    std::vector<std::string> args = {"TITLE", "OFF"};
    if (mono) args.insert(args.end(), {"COLOR", "OFF"});
    Pty p(args, {"TARNVIK=" + (d.path / "bbs" / "TARNVIK.INI").string(), "STUB_OUT=" + out, "-NO_COLOR",
                 "PATH=" + (d.path / "bin").string() + ":/usr/bin:/bin"});
    ASSERT_TRUE(p.WaitFor(kMenuTitle, 10)) << p.Dump();
    // The help entry lit: white on green, or in monochrome bright on black.
    p.Send(key::kUp);
    p.Send(key::kUp);
    ASSERT_TRUE(p.WaitUntil([&] { return mono ? p.Cell(14, 30).Attr() == 0x0F : p.Cell(14, 30).bg == 2; })) << p.Dump();
    p.Send(key::kEnter);
    ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(out) && !d.Read("stub.out").empty(); }, 10)) << p.Dump();
    EXPECT_EQ(d.Read("stub.out"), mono ? "[1]" : "[unset]");
  }
}

}  // namespace
}  // namespace tarn::test
