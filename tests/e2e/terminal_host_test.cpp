// The terminal host end to end: a small program on the real host in a
// pseudo-terminal, read back through libvterm. Keys as terminals send them,
// the mouse, the screen, and the terminal given back on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

PtyOptions Probe(int rows = 25, int cols = 80, std::string term = "xterm-256color") {
  PtyOptions o;
  o.binary = TERM_PROBE_BINARY;
  o.rows = rows;
  o.cols = cols;
  o.term = std::move(term);
  return o;
}

std::string Key(int ascii, int scan, int count) {
  return "KEY " + std::to_string(ascii) + " " + std::to_string(scan) + " COUNT " + std::to_string(count);
}

// The bytes after the last time the program took the alternate screen.
std::string AfterLastEnter(const std::string& out) {
  size_t at = out.rfind("\x1b[?1049h");
  return at == std::string::npos ? out : out.substr(at);
}

void ExpectRestored(Pty& p) {
  std::string tail = AfterLastEnter(p.Output());
  for (const char* seq : {"\x1b[?1003l", "\x1b[?1006l", "\x1b[?1000l", "\x1b>", "\x1b[?25h", "\x1b[0 q",
                          "\x1b[0m", "\x1b[?1049l"})
    EXPECT_NE(tail.find(seq), std::string::npos) << "missing restore sequence " << seq + 1;
  EXPECT_FALSE(p.Terminal().AltScreen());
  EXPECT_EQ(p.Terminal().MouseMode(), 0);
  EXPECT_TRUE(p.Terminal().CursorVisible());
}

TEST(TerminalHostE2E, RealKeysArriveAsPcKeys) {
  struct Case {
    const char* bytes;
    int ascii, scan;
  };
  const Case cases[] = {
      {key::kUp, 0, 72},        {key::kDown, 0, 80},       {key::kLeft, 0, 75},      {key::kRight, 0, 77},
      {key::kPgUp, 0, 73},      {key::kPgDn, 0, 81},       {key::kHome, 0, 71},      {key::kEnd, 0, 79},
      {"\x1b[1~", 0, 71},       {"\x1b[4~", 0, 79},        {key::kInsert, 0, 82},    {key::kDelete, 0, 83},
      {key::kCtrlLeft, 0, 115}, {key::kCtrlRight, 0, 116}, {"\x1bOd", 0, 115},       {key::kPadPlus, '+', 78},
      {key::kPadMinus, '-', 74}, {"+", '+', 78},           {"-", '-', 74},           {"=", '=', 13},
      {"_", '_', 12},           {key::kBackspace, 8, 14},  {"\b", 8, 14},            {key::kEnter, 13, 28},
      {key::kTab, 9, 15},       {"D", 'D', 32},            {"d", 'd', 32},           {" ", 32, 57},
      {"\x19", 25, 21},         {"\xc3\xa9", 0x82, 0},     {key::kF1, 0, 59},        {"\x1bOA", 0, 72},
  };
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  int count = 0;
  for (const Case& c : cases) {
    p.Send(c.bytes);
    std::string want = Key(c.ascii, c.scan, ++count);
    ASSERT_TRUE(p.WaitFor(want)) << "sent " << c.bytes + (c.bytes[0] == 27) << ", want " << want << "\n"
                                 << p.Dump();
  }
}

TEST(TerminalHostE2E, LinuxConsoleKeypadAndFunctionKeys) {
  Pty p({}, {}, Probe(25, 80, "linux"));
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  p.Send("\x1bOS");  // keypad minus on the Linux console
  ASSERT_TRUE(p.WaitFor(Key('-', 74, 1))) << p.Dump();
  p.Send("\x1bOl");  // keypad plus
  ASSERT_TRUE(p.WaitFor(Key('+', 78, 2))) << p.Dump();
  p.Send("\x1b[[A");  // F1
  ASSERT_TRUE(p.WaitFor(Key(0, 59, 3))) << p.Dump();
  p.Send("\x0f");  // block cursor, in the console's own words
  ASSERT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[?6c") != std::string::npos; }));
  p.Send("\x11");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_NE(AfterLastEnter(p.Output()).find("\x1b[?0c"), std::string::npos);
  EXPECT_EQ(p.Output().find(" q"), std::string::npos);  // no DECSCUSR: the console would print its q
}

// PuTTY under its default TERM=xterm: its answer to the secondary device
// attributes query names it, and from then on its keypad top row and its
// Ctrl+arrows read as it means them; the cursor keys were set to normal mode.
TEST(TerminalHostE2E, PuttysKeysOnceItHasSaidWhoItIs) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  EXPECT_NE(p.Output().find("\x1b[?1l"), std::string::npos) << "cursor-key mode not set";
  EXPECT_NE(p.Output().find("\x1b[>c"), std::string::npos) << "the terminal was not asked who it is";
  p.Send("\x1b[>0;136;0c");  // what PuTTY answers
  const std::pair<const char*, std::pair<int, int>> keys[] = {
      {"\x1bOS", {'-', 74}}, {"\x1bOl", {'+', 78}}, {"\x1bOQ", {'/', 53}},
      {"\x1bOD", {0, 115}},  {"\x1bOC", {0, 116}},  {"\x1b[D", {0, 75}},
  };
  int count = 0;
  for (const auto& [bytes, key] : keys) {
    p.Send(bytes);
    ASSERT_TRUE(p.WaitFor(Key(key.first, key.second, ++count))) << bytes + 1 << "\n" << p.Dump();
  }
  p.Send("\x11");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(TerminalHostE2E, EscapeAloneAndEscapeStartingASequence) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitFor(Key(27, 1, 1))) << p.Dump();
  // A sequence whose rest comes a moment later is that key, not Escape: the
  // rest follows as soon as the program has read the Escape on its own.
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
  p.Send("[B");
  ASSERT_TRUE(p.WaitFor(Key(0, 80, 2))) << p.Dump();
  // The sequence has begun: no delay makes it an Escape. Its rest comes four
  // Escape delays later, within the second after which it would be dropped.
  p.Send("\x1b[");
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
  p.Hold(0.4);
  p.Send("A");
  ASSERT_TRUE(p.WaitFor(Key(0, 72, 3))) << p.Dump();
  p.Send("\x1b\x1b[C");  // Alt+Right from rxvt: the arrow alone
  ASSERT_TRUE(p.WaitFor(Key(0, 77, 4))) << p.Dump();
  p.Send("x");
  ASSERT_TRUE(p.WaitFor(Key('x', 45, 5))) << p.Dump();
  EXPECT_NE(p.Row(4).find("27/1 0/80 0/72 0/77 120/45"), std::string::npos) << p.Row(4);
}

TEST(TerminalHostE2E, EscapeDelayIsSettable) {
  Pty p({}, {"TARNVIK_ESCDELAY=600"}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
  p.Hold(0.3);  // a slow link: well past the usual delay, within the one set
  p.Send("[A");
  ASSERT_TRUE(p.WaitFor(Key(0, 72, 1))) << p.Dump();
}

TEST(TerminalHostE2E, GarbageAndFloodsTypeNothingStray) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x1b[99;99;99x\x1b]11;rgb:0/0/0\x07\x1b[?1;2c\x80\xff\x1bP0$r\x1b\\\xe2\x82\xac");
  p.Send("k");
  ASSERT_TRUE(p.WaitFor(Key('k', 37, 1))) << p.Dump();  // the first key that got through
  std::string flood;
  for (int i = 0; i < 120; ++i) flood += "ab\x1b[<35;5;5M";
  p.Send(flood);
  p.Send("\r");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Row(3).rfind("KEY 13 28", 0) == 0; })) << p.Dump();
  EXPECT_FALSE(p.Exited());
}

TEST(TerminalHostE2E, MouseHoverClicksAndTheLogicalPointer) {
  for (auto [rows, cols] : {std::pair{25, 80}, std::pair{31, 100}}) {
    SCOPED_TRACE(testing::Message() << cols << "x" << rows);
    Pty p({"mouse"}, {}, Probe(rows, cols));
    ASSERT_TRUE(p.WaitFor("MOUSE 3")) << p.Dump();
    EXPECT_EQ(p.Terminal().MouseMode(), 3);  // any-motion tracking
    p.MouseMove(12, 30);
    ASSERT_TRUE(p.WaitFor("POS 235 91 CELL 12 30 BTN 0")) << p.Dump();
    // The driver's pointer is drawn as an inverted cell.
    ASSERT_TRUE(p.WaitUntil([&] { return p.Cell(12, 30).Attr() == 0x70; })) << p.Cell(12, 30).Attr();
    p.MouseMove(25, 80);
    ASSERT_TRUE(p.WaitFor("CELL 25 80")) << p.Dump();
    p.MouseDown(25, 80, 0);
    ASSERT_TRUE(p.WaitFor("BTN 1 PRESS 1 0 0")) << p.Dump();
    p.MouseUp(25, 80, 0);
    p.MouseDown(25, 80, 2);
    ASSERT_TRUE(p.WaitFor("BTN 2 PRESS 1 1 0")) << p.Dump();
    p.MouseUp(25, 80, 2);
    p.Click(25, 80, 1);
    ASSERT_TRUE(p.WaitFor("BTN 0 PRESS 1 1 1")) << p.Dump();
    // Parked by the program, the pointer stays until the mouse really moves.
    p.Send("\x10");
    ASSERT_TRUE(p.WaitFor("CELL 25 40")) << p.Dump();
    p.Click(25, 80, 0);
    ASSERT_TRUE(p.WaitFor("PRESS 2 1 1")) << p.Dump();
    EXPECT_TRUE(p.Contains("CELL 25 40"));
    p.MouseMove(3, 7);
    ASSERT_TRUE(p.WaitFor("POS 51 19 CELL 3 7")) << p.Dump();
  }
}

TEST(TerminalHostE2E, MouseOnlyWhereTheTerminalSpeaksIt) {
  struct Case {
    const char* term;
    const char* setting;
    const char* want;
  };
  const Case cases[] = {
      {"linux", "-TARNVIK_MOUSE", "MOUSE 0"}, {"vt220", "-TARNVIK_MOUSE", "MOUSE 0"},
      {"screen-256color", "-TARNVIK_MOUSE", "MOUSE 3"}, {"rxvt-unicode", "-TARNVIK_MOUSE", "MOUSE 3"},
      {"xterm", "TARNVIK_MOUSE=off", "MOUSE 0"},  {"linux", "TARNVIK_MOUSE=on", "MOUSE 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.setting);
    Pty p({"mouse"}, {c.setting}, Probe(25, 80, c.term));
    ASSERT_TRUE(p.WaitFor(c.want)) << p.Dump();
    EXPECT_EQ(p.Terminal().MouseMode() != 0, std::string(c.want) == "MOUSE 3");
  }
}

TEST(TerminalHostE2E, CentredAndColouredInEitherPalette) {
  for (const char* colorterm : {"-COLORTERM", "COLORTERM=truecolor"}) {
    SCOPED_TRACE(colorterm);
    Pty p({}, {colorterm}, Probe(30, 100));
    ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
    EXPECT_EQ(p.Terminal().Text(3, 11, 10), "TERM PROBE");  // area row 1 at terminal row 3, column 11
    EXPECT_EQ(p.Cell(1, 1).fg, 15);
    EXPECT_EQ(p.Cell(1, 1).bg, 1);
    EXPECT_EQ(p.Cell(1, 80).bg, 1);
    bool truecolor = std::string(colorterm) != "-COLORTERM";
    EXPECT_EQ(p.Output().find("\x1b[0;97;44m") != std::string::npos, !truecolor);
    EXPECT_EQ(p.Output().find("38;2;255;255;255;48;2;0;0;170") != std::string::npos, truecolor);
  }
}

TEST(TerminalHostE2E, SmallTerminalGetsANoticeUntilResized) {
  Pty p({}, {}, Probe(10, 40));
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("at least 80 x 24") != std::string::npos; }))
      << p.Dump();
  EXPECT_NE(p.Terminal().Dump().find("(now 40 x 10)"), std::string::npos);
  EXPECT_NE(p.Terminal().Dump().find("Ctrl+C to leave"), std::string::npos);
  p.Send("a");  // typed behind the notice, unseen: read there and not acted on
  ASSERT_TRUE(p.WaitInputRead()) << p.Dump();
  p.Resize(27, 90);
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  EXPECT_EQ(p.Terminal().Text(2, 6, 10), "TERM PROBE");
  p.Send("b");
  ASSERT_TRUE(p.WaitFor(Key('b', 48, 1))) << p.Dump();
  EXPECT_FALSE(p.Contains(Key('a', 30, 1)));
  p.Resize(23, 80);  // one row short
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("(now 80 x 23)") != std::string::npos; }))
      << p.Dump();
}

TEST(TerminalHostE2E, BlinkingIsDoneByTheHostAndCanBeOff) {
  {
    Pty p({"blink"}, {}, Probe());
    ASSERT_TRUE(p.WaitFor("TERM PROBE"));
    EXPECT_TRUE(p.WaitUntil([&] { return p.Cell(10, 1).fg == 14; })) << p.Cell(10, 1).fg;
    EXPECT_TRUE(p.WaitUntil([&] { return p.Cell(10, 1).fg == 1; })) << p.Cell(10, 1).fg;  // hidden phase
    EXPECT_TRUE(p.WaitUntil([&] { return p.Cell(10, 1).fg == 14; }));
    EXPECT_EQ(p.Cell(10, 1).text, "B");
    EXPECT_FALSE(p.Cell(10, 1).blink);  // no SGR 5: many terminals ignore it
  }
  {
    Pty p({"blink"}, {"TARNVIK_BLINK=off"}, Probe());
    ASSERT_TRUE(p.WaitFor("TERM PROBE"));
    EXPECT_FALSE(p.WaitUntil([&] { return p.Cell(10, 1).fg != 14; }, 0.8));
  }
}

TEST(TerminalHostE2E, CursorShapesBellAndStandardError) {
  std::string log = std::filesystem::temp_directory_path() / ("probe-log-" + std::to_string(getpid()));
  std::filesystem::remove(log);
  Pty p({}, {"TARNVIK_LOG=" + log}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().CursorVisible(); }));
  EXPECT_EQ(p.Terminal().CursorShape(), 2);  // insert: underline
  EXPECT_EQ(p.Terminal().CursorRow(), 12);
  EXPECT_EQ(p.Terminal().CursorCol(), 10);
  p.Send("\x0f");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().CursorShape() == 1; }));  // overwrite: block
  p.Send("\x02");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Bells() == 1; }));
  p.Send("\x0c");
  ASSERT_TRUE(p.WaitFor(Key(12, 38, 3)));
  p.Send("\x11");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Output().find("probe stderr line"), std::string::npos);  // never on the screen
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "probe stderr line\n");
  std::filesystem::remove(log);
}

TEST(TerminalHostE2E, NormalEndRestoresAndLeavesTheLastWords) {
  Pty p({"mouse"}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("MOUSE 3"));
  EXPECT_TRUE(p.Terminal().AltScreen());
  p.Send("\x11");
  EXPECT_EQ(p.WaitExit(), 0);
  ExpectRestored(p);
  std::string tail = AfterLastEnter(p.Output());
  EXPECT_LT(tail.find("\x1b[?1049l"), tail.find("BYE"));  // written on the normal screen
  EXPECT_EQ(p.Terminal().Text(1, 1, 3), "BYE");
}

TEST(TerminalHostE2E, QuickExitLeavesItsMessage) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x05");
  EXPECT_EQ(p.WaitExit(), 3);
  ExpectRestored(p);
  EXPECT_EQ(p.Terminal().Text(1, 1, 40), "  ESC Key Pressed - Quick Exit To DOS!  ");
}

TEST(TerminalHostE2E, SignalsAndCrashesRestoreTheTerminal) {
  struct Case {
    int sig;  // 0: crash on request
    int status;
  };
  for (Case c : {Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP}, Case{SIGINT, 128 + SIGINT},
                 Case{SIGQUIT, 128 + SIGQUIT}, Case{0, 128 + SIGSEGV}}) {
    SCOPED_TRACE(c.sig);
    // Under AddressSanitizer the crash must still reach the program's own
    // handler, as it does in the shipped build.
    Pty p({"mouse"}, {"ASAN_OPTIONS=handle_segv=0"}, Probe());
    ASSERT_TRUE(p.WaitFor("MOUSE 3"));
    if (c.sig)
      p.Signal(c.sig);
    else
      p.Send("\x18");
    EXPECT_EQ(p.WaitExit(), c.status);
    ExpectRestored(p);
    EXPECT_EQ(p.Terminal().Text(1, 1, 10), "          ");  // nothing of the screen left behind
  }
}

TEST(TerminalHostE2E, CtrlCEndsCleanly) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x03");
  EXPECT_EQ(p.WaitExit(), 128 + SIGINT);
  ExpectRestored(p);
}

TEST(TerminalHostE2E, CtrlZSuspendsAndFgRedraws) {
  // A job-control shell, as a user has it: Ctrl+Z, then fg.
  PtyOptions o = Probe();
  o.binary = "/bin/bash";
  o.onTerminalHost = false;
  Pty p({"--norc", "--noprofile", "-i"}, {std::string("PROBE=") + TERM_PROBE_BINARY, "PS1=$ "}, o);
  p.Send("\"$PROBE\"\r");
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  p.Send("\x1a");
  ASSERT_TRUE(p.WaitUntil([&] { return !p.Terminal().AltScreen(); })) << "screen not given back on stop";
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("Stopped") != std::string::npos; }))
      << p.Terminal().Dump();
  p.Send("fg\r");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().AltScreen(); })) << p.Terminal().Dump();
  ASSERT_TRUE(p.WaitFor("TERM PROBE")) << p.Dump();
  p.Send("z");
  ASSERT_TRUE(p.WaitFor(Key('z', 44, 1))) << p.Dump();
  p.Send("\x11");
  ASSERT_TRUE(p.WaitUntil([&] { return !p.Terminal().AltScreen(); }));
  // Typed once the shell prompts again: until its last words the program
  // takes in and drops what comes.
  ASSERT_TRUE(p.WaitUntil([&] { return p.Terminal().Dump().find("BYE\n$") != std::string::npos; }))
      << p.Terminal().Dump();
  p.Send("exit\r");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(TerminalHostE2E, PendingInputIsDrainedNotLeftForTheShell) {
  // After the program, a reader shows whatever is left on the terminal.
  PtyOptions o = Probe();
  o.binary = "/bin/sh";
  o.onTerminalHost = false;
  Pty p({"-c", std::string("\"$PROBE\" mouse; stty raw -echo; timeout --foreground 0.7 cat -v; echo; echo LEFT-END"),
         "sh"},
        {std::string("PROBE=") + TERM_PROBE_BINARY}, o);
  ASSERT_TRUE(p.WaitFor("MOUSE 3"));
  // Leaving, the program asks the terminal for its attributes and takes in
  // what comes before the answer. Ours is held back until input has come
  // while it waits for it.
  p.HoldReplies(true);
  const size_t before = p.Output().size();
  p.Send("\x11");
  ASSERT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[c", before) != std::string::npos; })) << p.Dump();
  p.Send("\x1b[<35;10;10M\x1b[<35;11;10Mtyped");
  p.HoldReplies(false);
  ASSERT_TRUE(p.WaitFor("LEFT-END", 5)) << p.Dump();
  std::string after = p.Output().substr(p.Output().find("BYE"));
  EXPECT_EQ(after.find("typed"), std::string::npos) << after;
  EXPECT_EQ(after.find("<"), std::string::npos) << after;
}

TEST(TerminalHostE2E, RunProgramLeavesAndRetakesTheScreen) {
  struct Case {
    const char* name;
    const char* want;
  };
  for (Case c : {Case{"TRUE", "RAN /usr/bin/true 0"}, Case{"false", "RAN /usr/bin/false 1"},
                 Case{"no-such-program-here", "RAN  -2"}}) {
    SCOPED_TRACE(c.name);
    Pty p({"mouse"}, {std::string("PROBE_RUN=") + c.name, "PATH=/usr/bin:/bin"}, Probe());
    ASSERT_TRUE(p.WaitFor("MOUSE 3"));
    size_t before = p.Output().size();
    p.Send("\x12");
    ASSERT_TRUE(p.WaitFor(c.want)) << p.Dump();
    ASSERT_TRUE(p.WaitFor("TERM PROBE"));
    EXPECT_EQ(p.Terminal().MouseMode(), 3);
    if (std::string(c.want) != "RAN  -2") {
      std::string run = p.Output().substr(before);
      size_t left = run.find("\x1b[?1049l"), back = run.find("\x1b[?1049h");
      ASSERT_NE(left, std::string::npos);
      ASSERT_NE(back, std::string::npos);
      EXPECT_LT(left, back);
      EXPECT_NE(run.find("TERM PROBE", back), std::string::npos);  // a full redraw after
    }
  }
}

// While another program runs the host ignores Ctrl+C and handles the
// rest; the program itself starts with every signal's default action (a
// SIGHUP the host was told to ignore stays ignored) and none blocked.
TEST(TerminalHostE2E, RunProgramStartsWithDefaultSignalsAndNoneBlocked) {
  TempDir t;
  // exec: grep reads its own state, which it has from the shell as started
  // (a shell that forks blocks its signals meanwhile).
  t.Write("SIGS", "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > \"$SIGS_OUT\"\n");
  ASSERT_EQ(chmod(t.Str("SIGS").c_str(), 0755), 0);
  Pty p({"mouse"}, {"PROBE_RUN=SIGS", "PATH=" + t.Str() + ":/usr/bin:/bin", "SIGS_OUT=" + t.Str("sigs.txt")}, Probe());
  ASSERT_TRUE(p.WaitFor("MOUSE 3"));
  p.Send("\x12");
  ASSERT_TRUE(p.WaitFor("RAN " + t.Str("SIGS") + " 0")) << p.Dump();
  std::istringstream lines(t.Read("sigs.txt"));
  std::map<std::string, unsigned long long> masks;
  std::string name, hex;
  while (lines >> name >> hex) masks[name] = std::stoull(hex, nullptr, 16);
  ASSERT_EQ(masks.size(), 2u) << t.Read("sigs.txt");
  EXPECT_EQ(masks["SigBlk:"], 0u);
  struct sigaction hup {};
  sigaction(SIGHUP, nullptr, &hup);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGPIPE}) {
    bool ignored = masks["SigIgn:"] & (1ull << (sig - 1));
    EXPECT_EQ(ignored, sig == SIGHUP && hup.sa_handler == SIG_IGN) << strsignal(sig);
  }
}

TEST(TerminalHostE2E, LongOutputReachesTheScreenWithoutAWaitPoint) {
  Pty p({}, {}, Probe());
  ASSERT_TRUE(p.WaitFor("TERM PROBE"));
  p.Send("\x17");
  // While the program is still busy writing, its output already shows.
  ASSERT_TRUE(p.WaitUntilMidway([&] { return p.Contains("#") && !p.Contains("WIPED"); }, 2)) << p.Dump();
  ASSERT_TRUE(p.WaitFor("WIPED"));
}

TEST(TerminalHostE2E, DumbTerminalOrNoTerminalGetsAClearMessage) {
  {
    Pty p({}, {}, Probe(25, 80, "dumb"));
    EXPECT_EQ(p.WaitExit(), 1);
    EXPECT_NE(p.Output().find("needs a full-screen terminal"), std::string::npos) << p.Output();
    EXPECT_EQ(p.Output().find("\x1b["), std::string::npos);  // not a single escape sequence
  }
  {
    Pty p({}, {"-TERM"}, Probe(25, 80, ""));
    EXPECT_EQ(p.WaitExit(), 1);
    EXPECT_NE(p.Output().find("TERM is not set"), std::string::npos) << p.Output();
  }
  // No controlling terminal at all.
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    setenv("TERM", "xterm", 1);
    execl(TERM_PROBE_BINARY, TERM_PROBE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buf[256];
  bool ended = false;  // its output closed: it has ended
  pollfd out{pipefd[0], POLLIN, 0};
  while (poll(&out, 1, static_cast<int>(5000 * TimeScale())) > 0) {
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n <= 0) {
      ended = true;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  if (!ended) kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(ended) << "still running without a terminal: " << text;
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  EXPECT_NE(text.find("needs a terminal"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarn::test
