// The help entry: the viewer started without a shell, or a message saying
// what is missing, and the main menu back afterwards.
#include "screens/help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/keys.h"
#include "screens/main_menu.h"
#include "session/session.h"
#include "sound/sound_effects.h"
#include "support/probe_host.h"
#include "support/program_run.h"
#include "support/screen.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A program run with its own host. Tests build one per case, so the clock, the recorded tones and
// the list of started programs begin empty.
struct Help : test::ProgramRunOn<test::ProbeHost> {
  Help() {
    host.timeLimit = 120;
    run.sound.tones.SetBackground(true);  // as the main menu leaves it
  }
};

// Pitches alone are compared, in the order played; lengths are left out.
std::vector<double> Frequencies(const std::vector<RecordedTone>& tones) {
  std::vector<double> hz;
  for (const RecordedTone& t : tones) hz.push_back(t.hz);
  return hz;
}

TEST(Help, MissingFileIsReportedOverTheMenuForFiveSeconds) {
  for (int colour : {1, 0}) {
    Help h;
    h.run.pc.ColorMode = colour;
    std::optional<Console> shot;
    // The shot stays empty when the text does not appear, so it has to be asserted before it is
    // used.
    h.host.SnapWhen("Sorry! Can't Locate File: TARNVIK.HLP", &shot);
    ShowHelp(h.run);
    ASSERT_TRUE(shot);
    const std::string text = "       Sorry! Can't Locate File: TARNVIK.HLP     ";
    // The message is padded to 49 columns, here 7 blanks, 37 characters and 5 blanks, so it covers
    // the menu beneath evenly.
    EXPECT_EQ(shot->Text(14, 17, 49), text);
    EXPECT_TRUE(test::AttrRun(*shot, 14, 17, 49, colour ? MakeAttr(15, 4) : MakeAttr(0, 7)));
    EXPECT_GE(h.host.Now(), 5.0);
    EXPECT_LT(h.host.Now(), 5.5);
    EXPECT_TRUE(h.host.programsRun.empty());

    // Sound effect 11, then sound effect 1, as they sound on their own.
    Help ref;
    // A second run plays the two effects alone and supplies the expected pitches, so the test
    // needs no list of its own.
    PlaySoundEffect(ref.run.sound, 11);
    PlaySoundEffect(ref.run.sound, 1);
    EXPECT_EQ(Frequencies(h.host.tones), Frequencies(ref.host.tones));
    // Without this, two silent runs would compare equal and pass.
    EXPECT_FALSE(h.host.tones.empty());
  }
}

TEST(Help, AKeyEndsTheMessageAndIsLeftForTheMenu) {
  Help h;
  h.host.At(1.0).Key('x', 45);
  ShowHelp(h.run);
  EXPECT_LT(h.host.Now(), 1.5);
  // ShowHelp may notice the key but must not take it, or the user's first choice in the menu would
  // be lost.
  auto k = h.host.ReadKey();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->ascii, 'x');
}

TEST(Help, TheFileIsLookedForInTheProgramDirectoryOnly) {
  Help h;
  h.host.workDir = "WORK";
  h.host.WriteFile("WORK/TARNVIK.HLP", "help\r\n");
  // The viewer is available, so the place of the help file is the one thing that can stop it from
  // being started.
  h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
  ShowHelp(h.run);
  EXPECT_TRUE(h.host.programsRun.empty());
  EXPECT_TRUE(h.run.pc.con.Find("Sorry! Can't Locate File: TARNVIK.HLP"));
}

TEST(Help, TheViewerGetsTheFilesHostPathAsItsOneArgumentNoShell) {
  // A directory name full of shell syntax stays one argument.
  for (std::string dir : {"TARNVIK", "A B;C$(X)&D"}) {
    Help h;
    fs::create_directories(h.host.Dir() / dir);
    // The name is in lower case on the disk, so the lookup must ignore case and pass on the
    // spelling it found.
    h.host.WriteFile(dir + "/tarnvik.hlp", "help\r\n");
    h.run.config.ProgramDir = (h.host.Dir() / dir).string() + "/";
    h.run.pc.MousePresent = 1;
    // A count of 0 means the pointer is shown; the 1 expected below means it was hidden once for
    // the viewer.
    h.host.mouse.SetHideCount(0);
    h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
    ShowHelp(h.run);
    ASSERT_EQ(h.host.programsRun.size(), 1u) << dir;
    EXPECT_EQ(h.host.programsRun[0].first, "/opt/bin/TVKLIST");
    // Comparing the whole list also fails when a directory name is split at a blank or a
    // semicolon.
    EXPECT_EQ(h.host.programsRun[0].second, std::vector<std::string>{(h.host.Dir() / dir / "tarnvik.hlp").string()});
    EXPECT_EQ(h.run.pc.con.Fg(), 14);  // bright yellow on black while the viewer runs
    EXPECT_EQ(h.run.pc.con.Bg(), 0);
    EXPECT_EQ(h.host.mouse.HideCount(), 1);
    EXPECT_FALSE(h.run.pc.con.Find("Sorry!"));
  }
}

TEST(Help, OnlyARegularFileCountsAsTheHelpFile) {
  Help h;
  // A directory with the right name exists, so a mere test for existence would start the viewer.
  fs::create_directories(h.host.Dir() / "TARNVIK" / "TARNVIK.HLP");
  h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
  ShowHelp(h.run);
  EXPECT_TRUE(h.host.programsRun.empty());
  EXPECT_TRUE(h.run.pc.con.Find("Sorry! Can't Locate File: TARNVIK.HLP"));
}

TEST(Help, ColorOffAsksTheViewerForNoColour) {
  for (int colour : {1, 0}) {
    Help h;
    h.run.pc.ColorMode = colour;
    h.host.WriteFile("TARNVIK/TARNVIK.HLP", "help\r\n");
    h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
    ShowHelp(h.run);
    ASSERT_EQ(h.host.programEnvs.size(), 1u);
    // With colour on the viewer gets no extra variable at all, not one with an empty value.
    EXPECT_EQ(h.host.programEnvs[0], colour ? std::vector<std::string>{} : std::vector<std::string>{"NO_COLOR=1"});
  }
}

TEST(Help, AViewerThatIsMissingOrCannotStartIsSaidSo) {
  // Status -1 stands for a program that could not be started. It differs from a failing exit
  // status such as the 3 used at the end, which brings no message.
  struct Case {
    bool found;
    int status;
    const char* message;
  } cases[] = {
      {false, 0, "   Sorry! Can't Find The Help Viewer: TVKLIST    "},
      {true, -1, "   Sorry! Can't Start The Help Viewer: TVKLIST   "},
  };
  for (const Case& c : cases) {
    Help h;
    h.host.WriteFile("TARNVIK/TARNVIK.HLP", "help\r\n");
    if (c.found) h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
    h.host.programStatus = c.status;
    std::optional<Console> shot;
    h.host.SnapWhen("Help Viewer", &shot);
    ShowHelp(h.run);
    ASSERT_TRUE(shot) << c.message;
    EXPECT_EQ(shot->Text(14, 17, 49), c.message);
    EXPECT_GE(h.host.Now(), 5.0);
  }
  // A viewer that ran and failed is its own affair: nothing more is said.
  Help h;
  h.host.WriteFile("TARNVIK/TARNVIK.HLP", "help\r\n");
  h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
  h.host.programStatus = 3;
  ShowHelp(h.run);
  EXPECT_FALSE(h.run.pc.con.Find("Sorry!"));
  // The five-second message would push the clock well past this.
  EXPECT_LT(h.host.Now(), 1.0);
}

TEST(Help, TheMenuEntryOpensHelpAndTheMenuComesBack) {
  Help h;
  h.run.TitleOff = 1;
  h.run.config.ProgramDir = "C:\\";
  h.run.config.ConfigPath = "C:\\TARNVIK.INI";
  h.host.WriteFile("TARNVIK.HLP", "help\r\n");
  h.host.programs["TVKLIST"] = "/opt/bin/TVKLIST";
  // Two steps up from the first entry wrap round the menu to the help entry.
  h.host.When("Tarnvik Door Set Up System").Key(0, kScanUp).Key(0, kScanUp).Key(13, kScanEnter);
  // Back in the menu: the first entry is highlighted again.
  bool redrawn = false;
  h.host.probe = [&] {
    // The check on started programs keeps the menu's first drawing from counting as its return.
    if (!h.host.programsRun.empty() && h.run.pc.con.At(6, 18).attr == MakeAttr(15, 2) &&
        h.run.pc.con.Find("Tarnvik Door Set Up System"))
      redrawn = true;
  };
  h.host.When("Tarnvik Door Set Up System").After(2.0).Key(27, kScanEsc);
  // The menu may return or end the program with status 0; both are accepted.
  EXPECT_EQ(h.Play([&] { RunMainMenu(h.run); }).value_or(0), 0);
  ASSERT_EQ(h.host.programsRun.size(), 1u);
  EXPECT_EQ(h.host.programsRun[0].second, std::vector<std::string>{(h.host.Dir() / "TARNVIK.HLP").string()});
  EXPECT_TRUE(redrawn);
}

}  // namespace
}  // namespace tarn
