// The real program on the terminals sysops use: a link that drops without
// SIGHUP, 80x24 and smaller windows, taps that come as one report pair, the
// pointer block after the program parks the pointer, and GNU screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

// Drive C is a temporary folder; C:\TARNVIK holds the demo door file.
class SysopTerminals : public ::testing::Test {
 protected:
  SysopTerminals() {
    std::string tmpl = (fs::temp_directory_path() / "tarnset-sysop-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root = tmpl;
    fs::create_directories(root / "TARNVIK");
    fs::copy_file(fs::path(TARNSET_SOURCE_DIR) / "demo" / "TARNVIK.DAT", root / "TARNVIK" / "TARNVIK.DAT");
  }
  ~SysopTerminals() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    std::vector<std::string> env = {"TARNVIK_DRIVE_C=" + root.string(), "TARNVIK=C:\\TARNVIK\\TARNVIK.INI"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  PtyOptions Options(int rows = 25, int cols = 80) const {
    PtyOptions o;
    o.cwd = root.string();
    o.rows = rows;
    o.cols = cols;
    return o;
  }
  std::string Ini() const {
    std::ifstream in(root / "TARNVIK" / "TARNVIK.INI", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static constexpr const char* kMenu = "Configure Your BBS Node Settings";

  fs::path root;
};

// However SIGHUP reaches the program (or does not: blocked, or ignored under
// nohup), a terminal that goes away ends it at once as a hang-up, with
// nothing saved.
TEST_F(SysopTerminals, ATerminalThatGoesAwayEndsTheProgramAsAHangUp) {
  const std::pair<PtyOptions::Sighup, const char*> cases[] = {
      {PtyOptions::Sighup::Default, "SIGHUP delivered"},
      {PtyOptions::Sighup::Blocked, "SIGHUP blocked"},
      {PtyOptions::Sighup::Ignored, "SIGHUP ignored"},
  };
  for (auto [sighup, name] : cases) {
    SCOPED_TRACE(name);
    PtyOptions o = Options();
    o.sighup = sighup;
    Pty p({"TITLE OFF", "SOUND OFF"}, Env(), o);
    ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
    p.Send(key::kEnter);  // into the node screen, with a value typed
    ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
    p.Send("7");
    p.Settle(0.2);
    std::string ini = Ini();
    p.CloseTerminal();
    EXPECT_EQ(p.WaitExit(1.0), 128 + SIGHUP) << "still running a second after the terminal went away";
    EXPECT_EQ(Ini(), ini);
    EXPECT_FALSE(fs::exists(root / "TARNVIK" / "TARNVIK.TMP"));
  }
}

// The node screen parks the pointer at row 24, column 40 as it opens. No block
// shows there (nor where the mouse was) until the mouse really moves; moved
// to that very cell, the block appears there.
TEST_F(SysopTerminals, OnlyTheRealPointerGetsTheBlockAfterTheProgramParksIt) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  p.MouseMove(6, 30);  // over the first entry: block there
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(6, 30).Attr() == 0x50; })) << p.Cell(6, 30).Attr();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
  p.Settle(0.3);
  const int parked = p.Cell(24, 40).Attr() & 0x77;
  const int wasThere = p.Cell(6, 30).Attr() & 0x77;
  p.MouseMove(24, 40);
  ASSERT_TRUE(p.WaitUntil([&] { return (p.Cell(24, 40).Attr() & 0x77) == (parked ^ 0x77); }))
      << "the block was already drawn at the parked cell, or never came: " << parked << " "
      << p.Cell(24, 40).Attr();
  EXPECT_EQ(p.Cell(6, 30).Attr() & 0x77, wasThere) << "a second block left where the mouse was";
  p.Escape();
  EXPECT_EQ(p.WaitExit(10), 0);
}

}  // namespace
}  // namespace tarn::test
