// The real program on the terminals sysops use: a link that drops without
// SIGHUP, 80x24 and smaller windows, taps that come as one report pair, the
// pointer block after the program parks the pointer, and GNU screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "support/drive_c_e2e.h"
#include "support/pty.h"

namespace tarn::test {
namespace {

namespace fs = std::filesystem;

// Drive C is a temporary folder; C:\TARNVIK holds the demo door file.
// What was written after the last `seq`.
std::string AfterLast(const std::string& out, const std::string& seq) {
  size_t at = out.rfind(seq);
  return at == std::string::npos ? out : out.substr(at);
}

class SysopTerminals : public DriveCE2E {
 protected:
  SysopTerminals() { WithDemoDoorFile(); }
  std::string Ini() const { return Prog("TARNVIK.INI"); }
  static constexpr const char* kMenu = "Configure Your BBS Node Settings";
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
    p.Send("7");  // after the 1 the field holds
    ASSERT_TRUE(p.WaitUntil([&] { return p.Text(4, 26, 2) == "17"; })) << p.Dump();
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
  // Drawn whole once the editor shows its cursor in the first field.
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().CursorVisible() && p.Terminal().CursorRow() == p.Top() + 4; }))
      << p.Dump();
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

// 80x24, the default of most terminals: rows 1-24 are shown from the top
// row, the clock bar of row 25 is left out, prompts and the mouse work.
TEST_F(SysopTerminals, EightyByTwentyFourShowsEveryRowAUserNeeds) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options(24, 80));
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  EXPECT_EQ(p.Terminal().Dump().find("needs a terminal"), std::string::npos);
  EXPECT_TRUE(p.WaitUntil([&] { return p.Terminal().Text(24, 1, 80).find_first_not_of(' ') != std::string::npos; }))
      << "row 24 of the menu art is missing\n" << p.Terminal().Dump();
  for (int r = 1; r <= 24; ++r)
    EXPECT_FALSE(std::regex_search(p.Terminal().Text(r, 1, 80), std::regex(R"(\d\d:\d\d:\d\d)")))
        << "the clock bar shows on row " << r << ", so a row a user needs is missing";
  p.MouseMove(10, 30);  // hover: rows map one to one
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(10, 20).bg == 2 && p.Cell(10, 20).fg == 15; })) << p.Dump();
  p.MouseMove(6, 30);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter Your BBS Name")) << p.Dump();
  p.Escape();
  EXPECT_EQ(p.WaitExit(10), 0);
}

#ifdef TVKLIST_DIR
// The help viewer keeps its bar on row 25: on 24 rows it shows rows 2-25, so
// the bar and its search prompt stay in sight.
TEST_F(SysopTerminals, TheViewersBarStaysInSightOnTwentyFourRows) {
  PtyOptions o = Options(24, 80);
  o.binary = std::string(TVKLIST_DIR) + "/TVKLIST";
  Pty p({std::string(TARNSET_SOURCE_DIR) + "/demo/TARNVIK.HLP"}, {}, o);
  auto lastRowShows = [&](const char* text) {
    return [&p, text] { return p.Terminal().Text(24, 1, 80).find(text) != std::string::npos; };
  };
  ASSERT_TRUE(p.WaitUntil(lastRowShows("TARNVIK.HLP  1-23 of"))) << p.Terminal().Dump();
  p.Send("/");
  ASSERT_TRUE(p.WaitUntil(lastRowShows("Find:"))) << p.Terminal().Dump();
  EXPECT_TRUE(p.Terminal().CursorVisible());
  EXPECT_EQ(p.Terminal().CursorRow(), 24);
  p.Escape();  // leaves the find prompt
  ASSERT_TRUE(p.WaitUntil(lastRowShows("TARNVIK.HLP  1-23 of"))) << p.Terminal().Dump();
  p.Escape();
  EXPECT_EQ(p.WaitExit(5), 0);
}
#endif

// One row fewer: the notice names the size needed and the way out, and a key
// typed behind it (Enter would open the node screen unseen) is not acted on.
TEST_F(SysopTerminals, BelowEightyByTwentyFourKeysBehindTheNoticeDoNothing) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options(23, 80));
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("at least 80 x 24") != std::string::npos; }, 10))
      << p.Terminal().Dump();
  EXPECT_NE(p.Terminal().Dump().find("(now 80 x 23)"), std::string::npos) << p.Terminal().Dump();
  EXPECT_NE(p.Terminal().Dump().find("Ctrl+C to leave"), std::string::npos) << p.Terminal().Dump();
  // The first run's files are written just before the menu comes up behind
  // the notice.
  ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(root / "TARNVIK" / "TARNVIK.KEY") && !Ini().empty(); }, 10));
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();  // read behind the notice
  p.Resize(24, 80);
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  // Down, read after the Enter, moves the menu's highlight: the Enter opened nothing.
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(8, 20).bg == 2 && p.Cell(8, 20).fg == 15; }))
      << "a key typed behind the notice opened a screen\n" << p.Dump();
  EXPECT_TRUE(p.Contains(kMenu)) << "a key typed behind the notice opened a screen\n" << p.Dump();
  p.Resize(23, 80);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("Ctrl+C") != std::string::npos; })) << p.Dump();
  p.Send("\x03");  // Ctrl+C leaves, as the notice says
  EXPECT_EQ(p.WaitExit(5), 128 + SIGINT);
}

// A tap (press and release in one write) acts wherever a held button acts,
// and only once: the menu, a toggle, each screen's Done, the door pager's
// Next Page and the CD-ROM disc number.
TEST_F(SysopTerminals, ATapActsOnceOnEveryKindOfScreen) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  // Resting there moves the focus first; the tap comes once it shows.
  auto tapWhen = [&](int row, int col, const std::function<bool()>& focused) {
    p.MouseMove(row, col);
    ASSERT_TRUE(p.WaitUntil(focused)) << "no focus at " << row << "," << col << "\n" << p.Dump();
    p.Tap(row, col);
  };
  auto onMenuEntry = [&](int row, int col) {  // the entry lit, the pointer's block on it
    return [&p, row, col] { return p.Cell(row, col).Attr() == 0x50; };
  };
  auto shows = [&](const char* text) { return [&p, text] { return p.Contains(text); }; };
  // A held button repeats every 0.13 s: a tap read as held would act again
  // within this many repeat periods, which nothing on these screens shows
  // the passing of.
  auto noRepeat = [&] { p.Observe(0.6); };
  auto backAtTheMenu = [&](const char* from) {
    EXPECT_TRUE(p.WaitFor(kMenu, 10)) << "Done by a tap did not leave " << from << "\n" << p.Dump();
  };
  const std::string doneMarked = Utf8("\xdb Done \xdb");

  // Menu entry -> node screen; the IRQ toggle steps once; Done saves.
  tapWhen(6, 30, onMenuEntry(6, 30));
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
  const std::string irq = p.Text(16, 40, 3);
  tapWhen(16, 41, shows("IRQ for NODE 1"));
  ASSERT_TRUE(p.WaitUntil([&] { return p.Text(16, 40, 3) != irq; })) << "the toggle did not step\n" << p.Dump();
  noRepeat();
  EXPECT_EQ(p.Text(16, 40, 3), " 1 ") << "the toggle stepped more than once, or not at all\n" << p.Dump();
  tapWhen(16, 65, shows("to Exit"));
  backAtTheMenu("the node screen");

  // Door pager: Next Page once, then Done.
  tapWhen(8, 30, onMenuEntry(8, 30));
  ASSERT_TRUE(p.WaitFor("Frostfjord Trade", 10)) << p.Dump();
  tapWhen(21, 6, shows("for Next Page"));
  ASSERT_TRUE(p.WaitFor("Tidewater Dice")) << "did not page\n" << p.Dump();
  noRepeat();
  EXPECT_FALSE(p.Contains("Frostfjord Trade")) << "paged twice or not at all\n" << p.Dump();
  EXPECT_TRUE(p.Contains("Next Page"));
  tapWhen(21, 72, shows("to Exit"));
  backAtTheMenu("the door pager");

  // Protocols: Done.
  tapWhen(10, 30, onMenuEntry(10, 30));
  ASSERT_TRUE(p.WaitFor("Path to Batch Files", 10)) << p.Dump();
  tapWhen(22, 42, [&] { return p.Text(22, 39, 8) == doneMarked; });
  backAtTheMenu("the protocol screen");

  // CD-ROMs: the disc number steps once, then Done.
  tapWhen(12, 30, onMenuEntry(12, 30));
  ASSERT_TRUE(p.WaitFor("Enter CDROM Drive Letter", 10)) << p.Dump();
  p.Send(key::kRight);
  ASSERT_TRUE(p.WaitFor("for Next Disk")) << p.Dump();
  const std::string disc = p.Text(6, 69, 3);
  // Focused already: the pointer's block on the number shows the move was read.
  const int plain = p.Cell(6, 70).Attr();
  tapWhen(6, 70, [&] { return p.Cell(6, 70).Attr() != plain; });
  ASSERT_TRUE(p.WaitUntil([&] { return p.Text(6, 69, 3) != disc; })) << "the number did not step\n" << p.Dump();
  noRepeat();
  EXPECT_EQ(p.Text(6, 69, 3), " 2 ") << "stepped more than once, or not at all\n" << p.Dump();
  tapWhen(17, 65, shows("to Exit"));
  backAtTheMenu("the CD-ROM screen");

  EXPECT_NE(Ini().find(" irq=1\r\n"), std::string::npos) << Ini();
}

// The pointer left resting on BBS Name: Down is taken back at once, and the
// name typed right behind it lands in BBS Name whole, not a letter short.
TEST_F(SysopTerminals, ARestingPointerNeverEatsAKeystroke) {
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), Options());
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
  p.MouseMove(6, 40);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(6, 30).bg == 4; })) << "BBS Name never took the focus\n" << p.Dump();
  const std::string sysop = p.Text(8, 48, 25);
  p.Send(std::string(key::kDown) + "Bob");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Text(6, 26, 3) == "Bob"; })) << p.Dump();
  ASSERT_TRUE(p.WaitInputRead());
  EXPECT_EQ(p.Text(6, 26, 4), "Bob ") << p.Dump();
  EXPECT_EQ(p.Text(8, 48, 25), sysop) << p.Dump();
  EXPECT_EQ(p.Cell(6, 30).bg, 4) << "the focus left BBS Name\n" << p.Dump();
}

// The Linux console and GNU screen with altscreen off keep no alternate
// screen: leaving must clear it all the same. The quick exit's words stand
// at row 1, column 1 on an otherwise clean screen, and after the exit
// sequence the shell goes on at row 1.
TEST_F(SysopTerminals, WithoutAnAlternateScreenTheProgramLeavesACleanScreen) {
  PtyOptions o = Options();
  o.term = "linux";
  o.altScreen = false;
  {
    Pty p({"TITLE OFF", "SOUND OFF"}, Env(), o);
    ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
    p.Send(key::kEnter);
    ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
    p.Escape();
    EXPECT_EQ(p.WaitExit(5), 0);
    const VtermScreen& t = p.Terminal();
    EXPECT_EQ(t.Text(1, 1, 40), "  ESC Key Pressed - Quick Exit To DOS!  ") << t.Dump();
    for (int r = 2; r <= t.Rows(); ++r) EXPECT_EQ(t.Text(r, 1, 80), std::string(80, ' ')) << "row " << r << "\n" << t.Dump();
    EXPECT_EQ(t.CursorRow(), 3);
    EXPECT_EQ(t.CursorCol(), 1);
  }
  Pty p({"TITLE OFF", "SOUND OFF"}, Env(), o);
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
  p.Send("D");
  EXPECT_EQ(p.WaitExit(15), 0);
  const VtermScreen& t = p.Terminal();
  for (int r = 1; r <= t.Rows(); ++r) EXPECT_EQ(t.Text(r, 1, 80), std::string(80, ' ')) << "row " << r << "\n" << t.Dump();
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_EQ(t.CursorCol(), 1);
}

// su bbs -c tarnset, setsid, an ssh forced command: standard input and output
// are the terminal, but there is no controlling terminal (no /dev/tty). The
// program runs there all the same, and a terminal that goes away still ends
// it as a hang-up.
TEST_F(SysopTerminals, RunsWithoutAControllingTerminal) {
  PtyOptions o = Options();
  o.binary = "/usr/bin/setsid";  // util-linux: a new session, no controlling terminal
  o.onTerminalHost = false;
  if (access(o.binary.c_str(), X_OK) != 0) GTEST_SKIP() << "setsid (util-linux) is not installed";
  Pty p({"--wait", TARNSET_BINARY, "TITLE OFF", "SOUND OFF"}, Env(), o);
  ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump() << p.Output();
  p.Send(key::kDown);
  ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(8, 20).bg == 2; })) << p.Dump();
  p.Send(key::kUp);
  p.Send(key::kEnter);
  ASSERT_TRUE(p.WaitFor("Enter The Total Number of BBS NODES", 10)) << p.Dump();
  p.Send("7");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Text(4, 26, 2) == "17"; })) << p.Dump();  // typed after the 1 there
  const std::string ini = Ini();
  p.CloseTerminal();
  EXPECT_EQ(p.WaitExit(2.0), 128 + SIGHUP) << "still running after the terminal went away";
  EXPECT_EQ(Ini(), ini);
}

// A Latin-1 terminal (an older PuTTY profile), told by the locale: the menu
// is drawn in what it shows, line drawing through its DEC graphics set and
// never a UTF-8 byte (a C1 control there). The locale is made for the test
// when the machine lacks it. An unknown TARNVIK_CHARSET is said and refused
// before the screen is taken.
TEST_F(SysopTerminals, ANonUtf8TerminalGetsItsOwnSetAndAnUnknownCharsetIsRefused) {
  fs::path locales = root / "locales";
  fs::create_directories(locales);
  const std::string make = "localedef -i en_US -f ISO-8859-1 " + (locales / "en_US.ISO-8859-1").string() + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no Latin-1 locale can be made here (localedef en_US ISO-8859-1 failed)";
  {
    Pty p({"TITLE OFF", "SOUND OFF"}, Env({"LOCPATH=" + locales.string(), "LC_ALL=en_US.ISO-8859-1"}), Options());
    ASSERT_TRUE(p.WaitFor(kMenu, 10)) << p.Dump();
    const std::string& out = p.Output();
    EXPECT_NE(out.find("\x1b(0"), std::string::npos) << "no line drawing from the terminal's own set";
    for (unsigned char c : out) ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "a C1 byte (UTF-8 sent?): " << int(c);
    p.Send("D");
    EXPECT_EQ(p.WaitExit(15), 0);
    EXPECT_NE(AfterLast(p.Output(), "\x1b[?1049h").find("\x1b(B"), std::string::npos) << "left in line drawing";
  }
  Pty p({"TITLE OFF"}, Env({"TARNVIK_CHARSET=klingon"}), Options());
  EXPECT_EQ(p.WaitExit(5), 2);
  EXPECT_NE(p.Output().find("TARNVIK_CHARSET=klingon"), std::string::npos) << p.Output();
  EXPECT_EQ(p.Output().find("\x1b["), std::string::npos) << "the screen was taken";
}

// GNU screen 4.9 with its default settings: one Escape ends the menu while
// the mouse still works (screen holds a lone Escape once it tracks the mouse
// itself, so the program asks the outer terminal through screen instead);
// also where sudo, su - or env -i took STY away and only TERM tells.
TEST_F(SysopTerminals, UnderGnuScreenOneEscapeWorksWithTheMouseOn) {
  const std::string screen = "/usr/bin/screen";
  if (access(screen.c_str(), X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
  fs::path sockets = root / "screens";
  fs::create_directories(sockets);
  fs::permissions(sockets, fs::perms::owner_all);
  std::ofstream(root / "screenrc").close();  // screen's defaults, nothing of the machine's
  const std::pair<std::vector<std::string>, const char*> runs[] = {
      {{TARNSET_BINARY}, "STY set"},
      {{"/usr/bin/env", "-u", "STY", TARNSET_BINARY}, "STY removed"},
  };
  for (const auto& [command, name] : runs) {
    SCOPED_TRACE(name);
    PtyOptions o = Options();
    o.binary = screen;
    o.onTerminalHost = false;
    std::vector<std::string> args = {"-q", "-c", (root / "screenrc").string()};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), {"TITLE OFF", "SOUND OFF"});
    Pty p(args, Env({"SCREENDIR=" + sockets.string(), "-STY"}), o);
    ASSERT_TRUE(p.WaitFor(kMenu, 15)) << p.Dump();
    EXPECT_EQ(p.Terminal().MouseMode(), 3) << "the outer terminal was not asked to report the mouse";
    p.MouseMove(10, 30);
    ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(10, 20).bg == 2 && p.Cell(10, 20).fg == 15; })) << p.Dump();
    p.Send(key::kEsc);  // one press (screen reads the terminal, so only its effect can be waited for)
    ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!", 5)) << "a single Escape was held back\n" << p.Dump();
    p.Send(" ");
    EXPECT_EQ(p.WaitExit(15), 0);
    EXPECT_EQ(p.Terminal().MouseMode(), 0) << "mouse reporting left on in the outer terminal";
  }
}

}  // namespace
}  // namespace tarn::test
