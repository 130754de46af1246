// The external protocol editor on the scripted host: every move of the key
// table, the field rules and what Done saves.
#include "screens/protocols.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "console/cp437.h"
#include "host/keys.h"
#include "session/session.h"
#include "support/probe_host.h"
#include "support/program_run.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

constexpr int kPath = 28, kDone = 29;
int Letter(int r) { return r; }
int Name(int r) { return 9 + r; }
int Batch(int r) { return 18 + r; }

struct Key {
  int ascii, scan;
};
const Key kEnter{13, kScanEnter}, kDown{0, kScanDown}, kUp{0, kScanUp}, kLeft{0, kScanLeft},
    kRight{0, kScanRight}, kEsc{27, kScanEsc};

// A run with the default configuration read from C:\TARNVIK\TARNVIK.INI.
struct ProtocolRun : test::ProgramRun {
  ProtocolScreen screen{run};
  explicit ProtocolRun(int mouse = 0) {
    host.mouseButtons = mouse ? 3 : 0;
    run.pc.MousePresent = mouse;
    host.WriteFile("TARNVIK/TARNVIK.DAT", "");
    ReadConfig(run.config);
  }
  void Press(const std::vector<Key>& keys) {
    for (const Key& k : keys) host.Key(k.ascii, k.scan);
  }
  // Runs the screen to its end; true when it ended by the quick exit.
  bool RunScreen() { return Play([&] { EditProtocols(screen); }).has_value(); }
};

// Keys that bring the focus to a position from the opening batch path edit,
// using moves checked elsewhere in the table.
std::vector<Key> Reach(int pos) {
  std::vector<Key> keys{kEnter};  // the opening edit always leads to letter 1
  if (pos == kPath) {
    keys.push_back(kLeft);
  } else if (pos == kDone) {
    keys.push_back(kUp);
    keys.push_back(kUp);
  } else {
    int r = (pos - 1) % 9 + 1;
    for (int i = 1; i < r; ++i) keys.push_back(kDown);
    for (int i = 0; i < (pos - 1) / 9; ++i) keys.push_back(kRight);
  }
  return keys;
}

struct Move {
  const char* what;
  int from;
  Key key;
  int to;
};

std::vector<Move> KeyTable() {
  std::vector<Move> t;
  for (int r : {1, 5, 9}) {
    t.push_back({"letter Enter", Letter(r), kEnter, Name(r)});
    t.push_back({"letter Down", Letter(r), kDown, r < 9 ? Letter(r + 1) : Name(1)});
    t.push_back({"letter Up", Letter(r), kUp, r > 1 ? Letter(r - 1) : kPath});
    t.push_back({"letter Left", Letter(r), kLeft, kPath});
    t.push_back({"letter Right", Letter(r), kRight, Name(r)});
    t.push_back({"name Enter", Name(r), kEnter, Batch(r)});
    t.push_back({"name Down", Name(r), kDown, r < 9 ? Name(r + 1) : Batch(1)});
    t.push_back({"name Up", Name(r), kUp, r > 1 ? Name(r - 1) : Letter(9)});
    t.push_back({"name Left", Name(r), kLeft, Letter(r)});
    t.push_back({"name Right", Name(r), kRight, Batch(r)});
    t.push_back({"batch Enter", Batch(r), kEnter, r < 9 ? Letter(r + 1) : kDone});
    t.push_back({"batch Down", Batch(r), kDown, r < 9 ? Batch(r + 1) : kDone});
    t.push_back({"batch Up", Batch(r), kUp, r > 1 ? Batch(r - 1) : Name(9)});
    t.push_back({"batch Left", Batch(r), kLeft, Name(r)});
    t.push_back({"batch Right", Batch(r), kRight, Batch(r)});
  }
  t.push_back({"path Enter", kPath, kEnter, Letter(1)});
  t.push_back({"path Down", kPath, kDown, Letter(1)});
  t.push_back({"path Up", kPath, kUp, kDone});
  t.push_back({"path Left", kPath, kLeft, kPath});
  t.push_back({"path Right", kPath, kRight, kPath});
  t.push_back({"done Down", kDone, kDown, kPath});
  t.push_back({"done Up", kDone, kUp, Batch(9)});
  t.push_back({"done Left", kDone, kLeft, kDone});
  t.push_back({"done Right", kDone, kRight, kDone});
  return t;
}

TEST(ProtocolScreen, KeyTableFromEveryKindOfPosition) {
  for (const Move& m : KeyTable()) {
    SCOPED_TRACE(std::string(m.what) + " from " + std::to_string(m.from));
    // First where the way there leads, then one key more.
    for (bool withKey : {false, true}) {
      ProtocolRun s;
      std::vector<Key> keys = Reach(m.from);
      if (withKey) keys.push_back(m.key);
      keys.push_back(kEsc);
      s.Press(keys);
      ASSERT_TRUE(s.RunScreen());
      EXPECT_EQ(s.screen.FocusField, withKey ? m.to : m.from);
    }
  }
}

TEST(ProtocolScreen, EnterWithAMouseMovesTheFocusAsWithout) {
  // The field editor parks the pointer; where the focus goes is the table's
  // alone, with or without a mouse.
  for (const Move& m : KeyTable()) {
    if (m.key.scan != kScanEnter || m.from < Name(1) || m.from > kPath) continue;
    SCOPED_TRACE(std::string(m.what) + " from " + std::to_string(m.from));
    ProtocolRun s(1);
    std::vector<Key> keys = Reach(m.from);
    keys.push_back(m.key);
    keys.push_back(kEsc);
    s.Press(keys);
    ASSERT_TRUE(s.RunScreen());
    EXPECT_EQ(s.screen.FocusField, m.to);
  }
}

TEST(ProtocolScreen, NavigationStepRulesInOrder) {
  // The step alone: the handlers' own moves are not part of it.
  struct Case {
    int from, key, to;
  } cases[] = {
      {27, kScanEnter, 29}, {19, kScanEnter, 2}, {26, kScanEnter, 9}, {18, kScanEnter, 27},
      {0, kScanEnter, 9},   {28, kScanEnter, 28}, {10, kScanLeft, 1}, {27, kScanLeft, 18},
      {9, kScanLeft, 9},    {1, kScanRight, 1},  {2, kScanRight, 11}, {19, kScanRight, 19},
      {1, kScanUp, 29},     {29, kScanUp, 28},   {29, kScanDown, 1},  {27, kScanDown, 29},
      {28, kScanDown, 29},  {0, kScanDown, 1},   {12, 0, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProtocolNavigate(c.from, c.key), c.to) << c.from << " key " << c.key;
}

TEST(ProtocolScreen, ScreenShowsLabelsAreasAndEntries) {
  test::ProgramRunOn<test::ProbeHost> p;
  test::ProbeHost& host = p.host;
  tarn::Session& run = p.run;
  host.mouseButtons = 0;
  host.WriteFile("TARNVIK/TARNVIK.DAT", "");
  ReadConfig(run.config);
  run.config.cfg.protocols[8].type = "Q\fR";  // from a hand-edited file
  Console& c = run.pc.con;
  ProtocolScreen screen(run);
  bool seen = false;
  host.probe = [&] {
    if (seen || !c.Find("Path to Batch Files")) return;
    seen = true;
    EXPECT_EQ(c.Text(2, 7, 19), "Path to Batch Files");
    EXPECT_EQ(c.At(2, 7).attr, MakeAttr(15, 0));
    EXPECT_EQ(c.Text(1, 5, 1), std::string("┌"_cp));
    EXPECT_EQ(c.Text(3, 5, 1), std::string("├"_cp));
    EXPECT_EQ(c.Text(21, 76, 1), std::string("┤"_cp));
    EXPECT_EQ(c.Text(23, 76, 1), std::string("┘"_cp));
    EXPECT_EQ(c.At(1, 5).attr, MakeAttr(3, 0));
    for (int r = 1; r <= 9; ++r) {
      int row = 2 + 2 * r;
      EXPECT_EQ(c.Text(row, 7, 6), "Letter");
      EXPECT_EQ(c.Text(row, 20, 8), "Protocol");
      EXPECT_EQ(c.Text(row, 52, 10), "Batch File");
      EXPECT_EQ(c.At(row, 52).attr, MakeAttr(11, 0));
    }
    // Entries in the field colour; 7 to 9 empty.
    EXPECT_EQ(c.Text(4, 14, 3), " X ");
    EXPECT_EQ(c.Text(4, 30, 6), "Xmodem");
    EXPECT_EQ(c.Text(4, 64, 9), "EXTSX.BAT");
    EXPECT_TRUE(test::AttrRun(c, 4, 29, 20, MakeAttr(1, 7)));
    EXPECT_EQ(c.Text(14, 30, 7), "HS-Link");
    EXPECT_EQ(c.Text(16, 14, 3), "   ");
    EXPECT_EQ(c.Text(18, 30, 4), "Q\fR ");
    EXPECT_EQ(c.Text(20, 29, 20), std::string(20, ' '));
    EXPECT_TRUE(test::AttrRun(c, 20, 63, 12, MakeAttr(1, 7)));
    EXPECT_EQ(c.Text(22, 41, 4), "Done");
    EXPECT_TRUE(test::AttrRun(c, 22, 39, 8, MakeAttr(15, 4)));
    // The batch path is shown by its first edit, in the edit colour.
    EXPECT_EQ(c.Text(2, 30, 10), "C:\\TARNVIK");
    EXPECT_EQ(c.At(2, 30).attr, MakeAttr(14, 4));
    EXPECT_EQ(screen.FocusField, kPath);
  };
  host.When("Path to Batch Files").Key(0, 0);  // a key that does nothing, to time the next
  host.After(0.2).Key(27, kScanEsc);
  EXPECT_THROW(EditProtocols(screen), ProgramExit);
  EXPECT_TRUE(seen);
}

TEST(ProtocolScreen, FieldRulesAndWhatDoneSaves) {
  ProtocolRun s;
  std::vector<Key> keys;
  auto type = [&](const std::string& text) {
    for (char ch : text) keys.push_back({static_cast<uint8_t>(ch), ScanCodeFor(ch)});
  };
  auto erase = [&](int n) {
    for (int i = 0; i < n; ++i) keys.push_back({8, kScanBackspace});
  };
  erase(10);
  type("c:\\bats");
  keys.push_back(kEnter);  // letter 1
  type("a");
  keys.push_back(kDown);  // letter 2: nothing of these takes
  type("0 {");
  keys.push_back(kDown);  // letter 3
  type("_");
  keys.push_back(kDown);  // letter 4: a digit, then a letter replaces it
  type("7q");
  keys.push_back(kRight);  // name 4
  erase(8);
  type("zMod");
  keys.push_back(kRight);  // batch 4
  erase(9);
  type("ab.bat");
  keys.push_back(kEnter);  // letter 5
  keys.push_back(kUp);     // letter 4, left alone: its letter stays
  keys.push_back(kLeft);   // batch path
  keys.push_back(kUp);     // Done
  keys.push_back(kEnter);
  s.Press(keys);
  ASSERT_FALSE(s.RunScreen());

  const SetupConfig& cfg = s.run.config.cfg;
  EXPECT_EQ(cfg.batchDirectory, "C:\\BATS");
  EXPECT_EQ(cfg.protocols[1].menuLetter, "A");
  EXPECT_EQ(cfg.protocols[2].menuLetter, "1");
  EXPECT_EQ(cfg.protocols[3].menuLetter, "_");
  EXPECT_EQ(cfg.protocols[4].menuLetter, "Q");
  EXPECT_EQ(cfg.protocols[4].type, "zMod");
  EXPECT_EQ(cfg.protocols[4].batchName, "AB.BAT");

  std::string ini = s.Ini();
  const char* expected =
      "[EXTERNAL PROTOCOLS]\r\n"
      "protocol type=Xmodem\r\nprotocol menu letter=A\r\nprotocol batchname=C:\\BATS\\EXTSX.BAT\r\n"
      "protocol type=Xmodem 1K\r\nprotocol menu letter=1\r\nprotocol batchname=C:\\BATS\\EXTS1.BAT\r\n"
      "protocol type=Xmodem 1K-G\r\nprotocol menu letter=_\r\nprotocol batchname=C:\\BATS\\EXTSF.BAT\r\n"
      "protocol type=zMod\r\nprotocol menu letter=Q\r\nprotocol batchname=C:\\BATS\\AB.BAT\r\n"
      "protocol type=Zmodem\r\nprotocol menu letter=Z\r\nprotocol batchname=C:\\BATS\\EXTSZ.BAT\r\n"
      "protocol type=HS-Link\r\nprotocol menu letter=H\r\nprotocol batchname=C:\\BATS\\EXTSH.BAT\r\n"
      "protocol type=\r\nprotocol menu letter=\r\nprotocol batchname=C:\\BATS\\\r\n"
      "protocol type=\r\nprotocol menu letter=\r\nprotocol batchname=C:\\BATS\\\r\n"
      "protocol type=\r\nprotocol menu letter=\r\nprotocol batchname=C:\\BATS\\\r\n";
  EXPECT_NE(ini.find(expected), std::string::npos) << ini;
  // Done's sound: effect 9 through the tone queue.
  EXPECT_FALSE(s.host.tones.empty());
}

TEST(ProtocolScreen, ALongPathFromTheFileLeavesTheFrameWhole) {
  // The screen once the opening edit of the path has ended, on letter 1.
  auto afterOpeningEdit = [](const std::string& path) {
    ProtocolRun s;
    s.run.config.cfg.batchDirectory = path;
    std::optional<Console> shot;
    s.host.onIdle = [&](ScriptedHost& h) {
      if (!shot && s.screen.FocusField == 1) shot = h.Screen();
    };
    s.host.After(1.0).Key(13, kScanEnter);
    s.host.After(0.5).Key(27, kScanEsc);
    EXPECT_TRUE(s.RunScreen());
    return shot;
  };
  std::optional<Console> plain = afterOpeningEdit("C:\\BATCH");
  std::optional<Console> longer = afterOpeningEdit(std::string(60, 'D'));
  ASSERT_TRUE(plain && longer);
  EXPECT_EQ(test::Region(*longer, 2, 3, 76, 80), test::Region(*plain, 2, 3, 76, 80));
  EXPECT_EQ(test::Region(*longer, 3, 3, 1, 80), test::Region(*plain, 3, 3, 1, 80));
  EXPECT_EQ(longer->Text(2, 30, 46), std::string(46, 'D'));  // cut where the frame begins
}

TEST(ProtocolScreen, TrailingBackslashInPathDoublesBeforeEachName) {
  ProtocolRun s;
  std::vector<Key> keys;
  for (int i = 0; i < 10; ++i) keys.push_back({8, kScanBackspace});
  for (char ch : std::string("d:\\x\\")) keys.push_back({static_cast<uint8_t>(ch), ScanCodeFor(ch)});
  keys.push_back(kUp);  // the opening edit: whatever ends it, letter 1 is next
  keys.push_back(kUp);  // letter 1 Up: batch path
  keys.push_back(kUp);  // Done
  keys.push_back(kEnter);
  s.Press(keys);
  ASSERT_FALSE(s.RunScreen());
  EXPECT_NE(s.Ini().find("protocol batchname=D:\\X\\\\EXTSX.BAT\r\n"), std::string::npos) << s.Ini();
}

TEST(ProtocolScreen, PointerMovedInOpeningEditTakesTheFocusBeforeTheKeysBehindIt) {
  ProtocolRun s(1);
  // The pointer comes to rest on protocol 5's name while the path is edited,
  // with keys right behind the move: the pointer has its say first, and the
  // keys go to the name, none lost.
  s.host.When("Path to Batch Files").After(0.2).Mouse(12, 30).Key('q', ScanCodeFor('q'));
  s.host.Key('r', ScanCodeFor('r')).Key(27, kScanEsc);
  const std::string path = s.run.config.cfg.batchDirectory;
  const std::string letter = s.run.config.cfg.protocols[1].menuLetter;
  const std::string name = s.run.config.cfg.protocols[5].type;
  ASSERT_TRUE(s.RunScreen());
  EXPECT_EQ(s.run.config.cfg.batchDirectory, path);
  EXPECT_EQ(s.run.config.cfg.protocols[1].menuLetter, letter);
  EXPECT_EQ(s.run.config.cfg.protocols[5].type.substr(0, name.size() + 2), name + "qr");  // Escape left it padded
  EXPECT_EQ(s.screen.FocusField, Name(5));
}

// A keyboard move under a resting pointer is taken back before the next key
// is taken: the letter typed right after Down lands in the pointer's row.
TEST(ProtocolScreen, AKeyTypedAfterAMoveTheRestingPointerTakesBackLandsInThePointersRow) {
  ProtocolRun s(1);
  s.Press({kEnter});  // the opening path edit to letter 1
  s.host.When("Path to Batch Files").After(0.2).Mouse(8, 15);  // rests on letter 3
  s.host.After(0.2).Key(0, kScanDown).Key('x', ScanCodeFor('x'));
  s.host.After(0.3).Key(27, kScanEsc);
  const std::string fourth = s.run.config.cfg.protocols[4].menuLetter;
  ASSERT_TRUE(s.RunScreen());
  EXPECT_EQ(s.run.config.cfg.protocols[3].menuLetter, "X");
  EXPECT_EQ(s.run.config.cfg.protocols[4].menuLetter, fourth);
}

TEST(ProtocolScreen, HoverFollowsThePointerInEveryRegion) {
  struct Case {
    int row, col, focus;
  } cases[] = {
      {2, 29, kPath}, {2, 74, kPath},   {22, 39, kDone},    {22, 46, kDone},   {4, 14, 1},
      {20, 16, 9},    {6, 28, Name(2)}, {6, 48, Name(2)},   {18, 63, Batch(8)}, {20, 74, Batch(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    ProtocolRun s(1);
    s.screen.FocusField = 0;
    s.host.Mouse(c.row, c.col);
    EXPECT_TRUE(ProtocolHoverTest(s.run.pc, s.screen.FocusField));
    EXPECT_EQ(s.screen.FocusField, c.focus);
    EXPECT_FALSE(ProtocolHoverTest(s.run.pc, s.screen.FocusField));  // already focused
  }
  // Outside every region, and without a mouse, nothing moves.
  for (auto [row, col] : {std::pair{1, 1}, {25, 40}, {4, 17}, {4, 27}, {4, 62}, {3, 30}, {22, 47}}) {
    ProtocolRun s(1);
    s.screen.FocusField = 7;
    s.host.Mouse(row, col);
    EXPECT_FALSE(ProtocolHoverTest(s.run.pc, s.screen.FocusField)) << row << "," << col;
    EXPECT_EQ(s.screen.FocusField, 7);
  }
  ProtocolRun none(0);
  none.host.Mouse(2, 30);
  EXPECT_FALSE(ProtocolHoverTest(none.run.pc, none.screen.FocusField));
}

TEST(ProtocolScreen, HeldButtonOnDoneSavesAndLeaves) {
  ProtocolRun s(1);
  s.Press({kEnter, kUp, kUp});  // letter 1, batch path, Done
  s.host.When(std::string("█"_cp)).Button(1);
  ASSERT_FALSE(s.RunScreen());
  EXPECT_TRUE(s.host.FileExists("TARNVIK/TARNVIK.BAK"));
  EXPECT_NE(s.Ini().find("[EXTERNAL PROTOCOLS]"), std::string::npos);
}

// A failed Done keeps the screen and its edits: the reason stays until a
// key, and Done again saves them.
TEST(ProtocolScreen, AFailedSaveStaysOnTheScreenUntilAKeyAndDoneAgainSaves) {
  ProtocolRun s;
  int writes = 0;
  s.host.Files().faultHook = [&](const FileStep& f) { return f.step == "write" && writes++ == 0 ? kDosDiskFull : 0; };
  s.run.config.cfg.protocols[7].type = "Kermit";
  s.Press({kEnter, kUp, kUp, kEnter});  // letter 1, batch path, Done, its save
  s.host.At(30).Key(' ', kScanSpace);
  s.host.After(1).Key(13, kScanEnter);  // Done again
  std::string held;
  s.host.onIdle = [&](ScriptedHost& h) {
    if (h.Now() > 29 && h.Now() < 30) held = test::MessageRows(s.run.pc.con);
  };
  ASSERT_FALSE(s.RunScreen());
  EXPECT_TRUE(s.host.ScriptDone());
  EXPECT_NE(held.find("TARNVIK.INI not saved: the disk is full"), std::string::npos) << held;
  EXPECT_TRUE(s.screen.save.saved);
  EXPECT_NE(s.Ini().find("protocol type=Kermit\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tarn
