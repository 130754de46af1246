// The real program on the terminal: start-up's missing-file end, the main
// menu driven by keys as terminals send them and by the mouse, and the
// terminal given back however the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/drive_c_e2e.h"
#include "support/pty.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

std::string AfterLastEnter(const std::string& out) {
  size_t at = out.rfind("\x1b[?1049h");
  return at == std::string::npos ? out : out.substr(at);
}

void ExpectRestored(const Pty& p) {
  std::string tail = AfterLastEnter(p.Output());
  for (const char* seq : {"\x1b[?1003l", "\x1b[?1006l", "\x1b>", "\x1b[?25h", "\x1b[0m", "\x1b[?1049l"})
    EXPECT_NE(tail.find(seq), std::string::npos) << "missing restore sequence " << seq + 1;
  EXPECT_FALSE(p.Terminal().AltScreen());
  EXPECT_EQ(p.Terminal().MouseMode(), 0);
  EXPECT_TRUE(p.Terminal().CursorVisible());
}

// Drive C is a temporary folder; C:\TARNVIK is the program directory.
class ProgramE2E : public DriveCE2E {
 protected:
  void WithDoorFile() const { WithDemoDoorFile(); }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The highlighted entry shows white on green.
  static bool Highlighted(const Pty& p, int row) { return p.Cell(row, 20).bg == 2 && p.Cell(row, 20).fg == 15; }
};

TEST_F(ProgramE2E, MissingDoorFileIsReportedAndStaysOnTheScreen) {
  Pty p({}, Env(), Options());
  EXPECT_EQ(p.WaitExit(), 1);
  ExpectRestored(p);
  // Left on the normal screen, as DOS leaves its screen.
  EXPECT_NE(p.Terminal().Dump().find("Missing file: C:\\TARNVIK\\TARNVIK.DAT"), std::string::npos)
      << p.Terminal().Dump();
  EXPECT_GE(p.Terminal().Bells(), 1);
  EXPECT_FALSE(fs::exists(root / "TARNVIK" / "TARNVIK.INI"));  // nothing read or written

  // The same with TARNVIK as a host path: named as it is on disk, case kept.
  fs::create_directories(root / "MyBbs");
  std::string dir = (root / "MyBbs").string() + "/";
  std::string upper = dir;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Pty q({}, {"TARNVIK=" + dir + "TARNVIK.INI"}, Options());
  EXPECT_EQ(q.WaitExit(), 1);
  EXPECT_NE(q.Terminal().Dump().find("Missing file: " + dir + "TARNVIK.DAT"), std::string::npos)
      << q.Terminal().Dump();
  EXPECT_EQ(q.Terminal().Dump().find(upper), std::string::npos) << q.Terminal().Dump();
}

TEST_F(ProgramE2E, MainMenuFollowsEveryTerminalsArrowsAndEscapeEndsIt) {
  WithDoorFile();
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  ASSERT_TRUE(p.WaitUntil([&] { return Highlighted(p, 6); })) << p.Dump();
  const std::pair<const char*, int> moves[] = {
      {"\x1b[B", 8},   // xterm Down
      {"\x1bOB", 10},  // application mode Down
      {"\x1b[A", 8},   // Up
      {"\x1bOA", 6},   // application mode Up
  };
  for (auto [bytes, row] : moves) {
    p.Send(bytes);
    ASSERT_TRUE(p.WaitUntil([&] { return Highlighted(p, row); })) << "row " << row << "\n" << p.Dump();
  }
  // Escape with a sequence right behind it is that key, not the exit: the
  // rest follows as soon as the program has read the Escape on its own.
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
  p.Send("[B");
  ASSERT_TRUE(p.WaitUntil([&] { return Highlighted(p, 8); })) << p.Dump();
  EXPECT_FALSE(p.Contains("Thank You For Using Tarnvik!"));
  EXPECT_FALSE(Highlighted(p, 6));
  // Escape alone: the exit sequence.
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  p.Send(" ");  // ends the pause
  EXPECT_EQ(p.WaitExit(10), 0);
  ExpectRestored(p);
}

TEST_F(ProgramE2E, MouseHoverHighlightsTheEntryUnderThePointer) {
  WithDoorFile();
  for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}}) {
    SCOPED_TRACE(testing::Message() << cols << "x" << rows);
    Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options(rows, cols));
    ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
    EXPECT_EQ(p.Terminal().MouseMode(), 3);
    p.MouseMove(10, 30);
    ASSERT_TRUE(p.WaitUntil([&] { return Highlighted(p, 10); })) << p.Dump();
    EXPECT_FALSE(Highlighted(p, 6));
    // The driver's pointer: the cell's colours inverted (white on green
    // becomes black on magenta).
    ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(10, 30).Attr() == 0x50; })) << p.Cell(10, 30).Attr();
    p.MouseMove(12, 63);
    ASSERT_TRUE(p.WaitUntil([&] { return Highlighted(p, 12); })) << p.Dump();
    // Just past the entry the highlight stays; the pointer's block there shows
    // the move was read.
    const int past = p.Cell(12, 64).Attr();
    p.MouseMove(12, 64);
    ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(12, 64).Attr() != past; })) << p.Dump();
    EXPECT_TRUE(Highlighted(p, 12));
  }
}

TEST_F(ProgramE2E, SigtermAtTheMenuRestoresAndLeavesTheFilesWhole) {
  WithDoorFile();
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
  std::string ini = Read(root / "TARNVIK" / "TARNVIK.INI");
  ASSERT_FALSE(ini.empty());
  EXPECT_TRUE(fs::exists(root / "TARNVIK" / "TARNVIK.LCK"));
  p.Signal(SIGTERM);
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  ExpectRestored(p);
  EXPECT_EQ(Read(root / "TARNVIK" / "TARNVIK.INI"), ini);
  EXPECT_FALSE(fs::exists(root / "TARNVIK" / "TARNVIK.TMP"));
  // The lock dies with the process; its file goes too, as on a normal end.
  EXPECT_FALSE(fs::exists(root / "TARNVIK" / "TARNVIK.LCK"));
}

TEST_F(ProgramE2E, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  WithDoorFile();
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options(10, 40));
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("at least 80 x 24") != std::string::npos; }, 10))
      << p.Dump();
  EXPECT_EQ(p.Terminal().Dump().find("Configure"), std::string::npos);
  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitFor("Configure Your BBS Node Settings", 10)) << p.Dump();
}

TEST_F(ProgramE2E, NoFullScreenTerminalGetsAClearMessage) {
  WithDoorFile();
  PtyOptions o = Options();
  o.term = "dumb";
  Pty p({}, Env(), o);
  EXPECT_EQ(p.WaitExit(), 1);
  EXPECT_NE(p.Output().find("tarnset: needs a full-screen terminal"), std::string::npos) << p.Output();
  EXPECT_EQ(p.Output().find('\x1b'), std::string::npos) << "escape sequences sent to a dumb terminal";
  EXPECT_FALSE(fs::exists(root / "TARNVIK" / "TARNVIK.INI"));
}

TEST_F(ProgramE2E, HelpAndVersionLeaveTheTerminalAlone) {
  for (const char* arg : {"--help", "--version"}) {
    SCOPED_TRACE(arg);
    Pty p({arg}, {"-TARNVIK"}, Options());
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_NE(p.Output().find("tarnset"), std::string::npos);
    EXPECT_EQ(p.Output().find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace tarn::test
