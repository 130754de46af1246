// The node settings screen on the scripted host: focus moves, toggles, the
// Data File check, paths, node paging, hover, the art and a saved session.
#include "screens/node_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "console/cp437.h"
#include "host/keys.h"
#include "pc/input.h"
#include "session/session.h"
#include "support/program_run.h"
#include "support/screen.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

using test::Dump;

// Virtual seconds a test may wait for its script before it fails.
constexpr double kPatience = 120;
// Yellow on red marks the field that has the focus.
constexpr uint8_t kEditAttr = MakeAttr(14, 4);
// The colour of a value in a box without the focus. A neighbour redrawn by a toggle must come out
// in this colour and not in the edit colour.
constexpr uint8_t kValueAttr = MakeAttr(0, 11);

// The scan code matters here: ASCII 13 with the scan code of Enter moves the focus on, while
// Ctrl-M, the same character with scan code 50, only ends the edit.
void Enter(ScriptedHost& h) { h.Key(13, kScanEnter); }
void Up(ScriptedHost& h) { h.Key(0, kScanUp); }
void Down(ScriptedHost& h) { h.Key(0, kScanDown); }
void Space(ScriptedHost& h) { h.Key(' ', kScanSpace); }

// Common ground for the tests: three nodes with different values and four ports, all held in
// memory. Most tests call Open, queue keys on the host and then run one field, so the script must
// be complete before the field starts.
class NodeScreenTest : public ::testing::Test, protected test::ProgramRun {
 protected:
  tarn::NodeScreen screen{run};
  std::string savedIni;

  NodeScreenTest() {
    host.timeLimit = kPatience;
    WriteDefaultConfig(run.config);  // the old file the save walks over
    // Taken before the settings below are filled in, so the file and the memory differ from here
    // on. The Escape test relies on this to notice an unwanted save.
    savedIni = host.ReadFile("TARNVIK/TARNVIK.INI");
    SetupConfig& c = run.config.cfg;
    c.bbsName = "Harbour Lights";
    c.bbsType = "PCB";
    c.bbsData = "DOOR.SYS";
    c.bbsVersion = "15.2";
    c.sysop = "Ada Byron";
    // Counts and ports are kept as text, so values such as "abc" or an empty string can occur and
    // have to be handled.
    c.nodeCount = "3";
    // In order: path, baud rate, lock and port number. The tables are used from index 1. Node 3
    // shares port 1 with node 1, so a change to that port shows on both nodes.
    c.nodes[1] = {"C:\\PCB\\NODE1\\DOOR.SYS", "9600", "NO LOCK", "1"};
    c.nodes[2] = {"C:\\PCB\\NODE2\\DOOR.SYS", "2400", "LOCKED", "2"};
    c.nodes[3] = {"C:\\PCB\\NODE3\\DOOR.SYS", "LOCAL", "NO LOCK", "1"};
    // IRQ first, then base address. These are the standard settings which the Comport toggle puts
    // back.
    c.comPorts[1] = {"4", "03F8"};
    c.comPorts[2] = {"3", "02F8"};
    c.comPorts[3] = {"4", "03E8"};
    c.comPorts[4] = {"3", "02E8"};
  }

  // The screen as RunNodeSettings leaves it before the first field runs.
  void Open(int field, const char* node = "1") {
    // Virtual time adds up over the loops in a test, so each opening gets its own allowance
    // counted from now.
    host.timeLimit = host.Now() + kPatience;
    DrawNodeScreen(screen);
    // Node and focus must be set before the values are shown, since the path, baud, lock and port
    // boxes depend on the current node.
    screen.currentNode = node;
    screen.FocusField = field;
    ShowNodeValues(screen);
    ShowNodeIndicator(screen, false);
  }

  // Runs a field, a step or the screen for `seconds` of virtual time and
  // stops it there (the host's time limit), so the screen can be inspected
  // while the field still has the focus.
  void RunFor(double seconds, const std::function<void()>& body) {
    // A field normally returns only when a key or the pointer ends it. Running into the limit
    // throws out of it instead, which leaves the screen as it looks with the focus still there.
    host.timeLimit = host.Now() + seconds;
    try {
      body();
    } catch (const std::runtime_error&) {
    }
    host.timeLimit = host.Now() + kPatience;
    // Keys left in the script would mean that the field was stopped before it had seen them all,
    // and the screen would prove little.
    EXPECT_TRUE(host.ScriptDone());
  }

  std::string At(int row, int col, int len) { return run.pc.con.Text(row, col, len); }
  MouseState Pointer() {
    MouseState ms;
    ReadMousePosition(run.pc, ms);
    return ms;
  }
};

// --- focus ---------------------------------------------------------------

struct FocusRow {
  int field, up, down;
};
// Up from field 1 goes to 13, the Node field, and not to Done. Field 14 has no row because Done
// runs in NodeDoneStep and is tested on its own.
constexpr FocusRow kFocus[] = {
    {1, 13, 2},  {2, 1, 3},   {3, 2, 4},   {4, 3, 5},    {5, 4, 6},    {6, 5, 7},    {7, 6, 8},
    {8, 7, 9},   {9, 8, 10},  {10, 9, 11}, {11, 10, 12}, {12, 11, 13}, {13, 12, 14},
};
// The seven fields that take typing. The other six are toggles, stepped by the space bar or a held
// button; the two kinds differ in how they treat the page keys.
constexpr bool IsText(int f) { return f == 1 || f == 2 || f == 4 || f == 5 || f == 6 || f == 7 || f == 11; }

TEST_F(NodeScreenTest, EveryNavigationKeyFromEveryField) {
  for (int mouse : {0, 1}) {
    for (const FocusRow& r : kFocus) {
      struct Key {
        const char* name;
        std::function<void(ScriptedHost&)> press;
        // The field that should have the focus afterwards, or 0 where it depends on the kind of
        // field and is settled in the loop.
        int expect;
      };
      // Keys a field ignores are followed by Down: only Down may end it.
      const Key keys[] = {
          {"Up", Up, r.up},
          {"Down", Down, r.down},
          {"Enter", Enter, r.down},
          {"Left Right", [](ScriptedHost& h) { h.Key(0, kScanLeft).Key(0, kScanRight).Key(0, kScanHome); Down(h); },
           r.down},
          {"PgUp", [](ScriptedHost& h) { h.Key(0, kScanPgUp); }, 0},
      };
      for (const Key& k : keys) {
        SCOPED_TRACE(std::string("field ") + std::to_string(r.field) + " key " + k.name + " mouse " +
                     std::to_string(mouse));
        run.pc.MousePresent = mouse;
        Open(r.field, "2");
        // Row 1 is outside all fields, so hover cannot move the focus, and a pointer found at (25,
        // 40) later must have been put there by the field.
        MoveMouse(run.pc, 1, 1);
        int expect = k.expect;
        k.press(host);
        if (expect == 0) {
          // Page keys end a text field with the focus kept (the node changes);
          // a toggle ignores them.
          if (IsText(r.field)) {
            expect = r.field;
          } else {
            // The toggle ignores the page key, so without this Down the field would wait until the
            // time limit.
            Down(host);
            expect = r.down;
          }
        }
        RunNodeField(screen, r.field);
        EXPECT_TRUE(host.ScriptDone());
        EXPECT_EQ(screen.FocusField, expect);
        MouseState p = Pointer();
        bool parked = p.row == 25 && p.col == 40;
        // Enter parks the pointer on row 25 so that it cannot rest on a field and pull the focus
        // back. This happens only with a mouse present, and not when Enter ends the Node field.
        EXPECT_EQ(parked, mouse == 1 && std::string(k.name) == "Enter" && r.field != 13);
      }
    }
  }
}

TEST_F(NodeScreenTest, DoneMovesUpToIrqAndDownToTotalNodes) {
  for (auto [press, expect] : {std::pair<void (*)(ScriptedHost&), int>{Up, 12}, {Down, 1}}) {
    Open(14);
    press(host);
    // False means that the screen goes on with the new focus; true means that the settings are to
    // be saved. Up from Done skips the Node field and lands on 12, although Down from 13 leads to
    // Done.
    EXPECT_FALSE(NodeDoneStep(screen));
    EXPECT_EQ(screen.FocusField, expect);
    // The blinking marks beside the label become red spaces again.
    EXPECT_EQ(At(16, 63, 1), " ");
    EXPECT_EQ(At(16, 70, 1), " ");
    EXPECT_EQ(run.pc.con.At(16, 63).attr, MakeAttr(7, 4));
  }
}

TEST_F(NodeScreenTest, DoneShowsBlinkingMarksWhileFocused) {
  Open(14);
  RunFor(1, [&] { NodeDoneStep(screen); });
  EXPECT_EQ(At(16, 63, 1), "█"_cp);
  EXPECT_EQ(At(16, 70, 1), "█"_cp);
  // Foreground 31 is bright white, 15, plus 16 for blinking.
  EXPECT_EQ(run.pc.con.At(16, 63).attr, MakeAttr(31, 4));
  EXPECT_EQ(At(16, 65, 4), "Done");
  EXPECT_TRUE(run.pc.con.Find("Hit [ENTER] to Exit"));
}

TEST_F(NodeScreenTest, CtrlMEndsATextFieldWithoutMovingTheFocus) {
  Open(4);
  // Typing starts behind the stored value, so the X is added to it. The edit is stored even though
  // the focus stays.
  host.Type("X").Key(13, 50);
  RunNodeField(screen, 4);
  EXPECT_EQ(screen.FocusField, 4);
  EXPECT_EQ(run.config.cfg.sysop, "Ada ByronX");
}

// --- toggles ---------------------------------------------------------------

struct ToggleCase {
  const char* name;
  int field;
  // Changes made after the field is opened and before the first key; it may be null.
  std::function<void(NodeScreen&)> setup;
  // Presses of the space bar, followed by one Down to leave the field.
  int presses;
  // Reads the stored setting, which often differs from what is shown: PCB is stored where PCBoard
  // is displayed.
  std::function<std::string(const NodeScreen&)> value;
  const char* expect;
  int row, col;        // where the stepped value shows, in the edit colour
  const char* shown;
};

// Some toggles start from the stored value and others from the top of their list. Comport 1
// pressed four times goes 2, 3, 4, 1, and 115200 baud goes AUTO, LOCAL, 300. BBS type, lock and
// IRQ begin with their first choice whatever is stored, so WWIV becomes PCBoard at one press. A
// new BBS type also sets the data file, with the node number in the RBBS name.
const ToggleCase kToggles[] = {
    {"BbsTypeFirstPressIsPCBoardWhateverIsStored", 3, [](NodeScreen& r) { r.cfg.bbsType = "WWIV"; }, 1,
     [](const NodeScreen& r) { return r.cfg.bbsType + " " + r.cfg.bbsData; }, "PCB DOOR.SYS", 8, 26, " PCBoard "},
    {"BbsTypeFourthPressIsRbbsWithTheNodesDropFile", 3, [](NodeScreen& r) { r.currentNode = "3"; }, 4,
     [](const NodeScreen& r) { return r.cfg.bbsType + " " + r.cfg.bbsData; }, "RBBS DORINFO3.DEF", 8, 26, "  RBBS  "},
    {"BbsTypeEighthPressIsGeneric", 3, nullptr, 8,
     [](const NodeScreen& r) { return r.cfg.bbsType + " " + r.cfg.bbsData; }, "GEN DOOR.SYS", 8, 26, " Generic "},
    {"BbsTypeNinthPressWrapsToGap", 3, nullptr, 9,
     [](const NodeScreen& r) { return r.cfg.bbsType + " " + r.cfg.bbsData; }, "GAP DOOR.SYS", 8, 26, "   GAP   "},
    {"BbsTypeSpitfire", 3, nullptr, 5,
     [](const NodeScreen& r) { return r.cfg.bbsType + " " + r.cfg.bbsData; }, "SF SFDOORS.DAT", 8, 26, "Spitfire"},
    {"ComPortStepsFromStoredAndRestoresStandardSettings", 8,
     [](NodeScreen& r) { r.cfg.comPorts[2] = {"7", "0300"}; }, 1,
     [](const NodeScreen& r) { return r.cfg.nodes[1].comPort + " " + r.cfg.comPorts[2].irq + " " + r.cfg.comPorts[2].base; },
     "2 3 02F8", 14, 20, " 2"},
    {"ComPortFourPressesWrapToOne", 8, [](NodeScreen& r) { r.cfg.comPorts[1] = {"9", "1234"}; }, 4,
     [](const NodeScreen& r) { return r.cfg.nodes[1].comPort + " " + r.cfg.comPorts[1].irq + " " + r.cfg.comPorts[1].base; },
     "1 4 03F8", 14, 20, " 1"},
    {"ComPortFromFourIsOne", 8, [](NodeScreen& r) { r.cfg.nodes[1].comPort = "4"; }, 1,
     [](const NodeScreen& r) { return r.cfg.nodes[1].comPort; }, "1", 14, 20, " 1"},
    {"BaudStepsOnFromStoredRate", 9, [](NodeScreen& r) { r.currentNode = "2"; }, 1,
     [](const NodeScreen& r) { return r.cfg.nodes[2].baud; }, "4800", 14, 35, "4800  "},
    {"BaudWrapsFromLocalTo300", 9, [](NodeScreen& r) { r.cfg.nodes[1].baud = "115200"; }, 3,
     [](const NodeScreen& r) { return r.cfg.nodes[1].baud; }, "300", 14, 35, " 300  "},
    {"LockFirstPressIsNoLockWhateverIsStored", 10, [](NodeScreen& r) { r.currentNode = "2"; }, 1,
     [](const NodeScreen& r) { return r.cfg.nodes[2].lock; }, "NO LOCK", 14, 64, "NO LOCK"},
    {"LockSecondPressIsLocked", 10, nullptr, 2, [](const NodeScreen& r) { return r.cfg.nodes[1].lock; }, "LOCKED", 14, 64,
     "LOCKED "},
    {"LockThirdPressWrapsToNoLock", 10, nullptr, 3, [](const NodeScreen& r) { return r.cfg.nodes[1].lock; }, "NO LOCK", 14,
     64, "NO LOCK"},
    {"IrqFirstPressIsOneWhateverIsStored", 12, nullptr, 1, [](const NodeScreen& r) { return r.cfg.comPorts[1].irq; }, "1",
     16, 40, " 1 "},
    {"IrqOfTheNodesOwnPort", 12, [](NodeScreen& r) { r.currentNode = "2"; }, 10,
     [](const NodeScreen& r) { return r.cfg.comPorts[2].irq + "/" + r.cfg.comPorts[1].irq; }, "10/4", 16, 40, " 10 "},
    {"IrqFifteenthPressIsFifteen", 12, nullptr, 15, [](const NodeScreen& r) { return r.cfg.comPorts[1].irq; }, "15", 16, 40,
     " 15 "},
    {"IrqSixteenthPressWrapsToOne", 12, nullptr, 16, [](const NodeScreen& r) { return r.cfg.comPorts[1].irq; }, "1", 16, 40,
     " 1  "},
    {"NodeStepsToNext", 13, nullptr, 1, [](const NodeScreen& r) { return r.currentNode; }, "2", 16, 52, "2 "},
    {"NodeWrapsAfterTheLastNode", 13, nullptr, 3, [](const NodeScreen& r) { return r.currentNode; }, "1", 16, 52, "1 "},
    {"NodeWithCountZeroStaysOnOne", 13, [](NodeScreen& r) { r.cfg.nodeCount = "0"; }, 2,
     [](const NodeScreen& r) { return r.currentNode; }, "1", 16, 52, "1 "},
    {"NodeWithCountNotANumberStaysOnOne", 13, [](NodeScreen& r) { r.cfg.nodeCount = "abc"; }, 1,
     [](const NodeScreen& r) { return r.currentNode; }, "1", 16, 52, "1 "},
    {"NodeCountBeyondTableStepsTo99ThenWraps", 13,
     [](NodeScreen& r) { r.cfg.nodeCount = "150"; r.currentNode = "98"; }, 2, [](const NodeScreen& r) { return r.currentNode; },
     "1", 16, 52, "1 "},
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class ToggleTable : public NodeScreenTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTable, Presses) {
  const ToggleCase& c = GetParam();
  Open(c.field);
  // Runs after Open because Open sets the current node, which some cases then replace. The values
  // are shown again so that the screen agrees with the changed settings.
  if (c.setup) c.setup(screen);
  const std::string node = screen.currentNode;
  ShowNodeValues(screen);
  for (int i = 0; i < c.presses; ++i) Space(host);
  Down(host);
  RunNodeField(screen, c.field);
  EXPECT_EQ(c.value(screen), c.expect) << Dump(run.pc.con);
  EXPECT_EQ(At(c.row, c.col, static_cast<int>(std::string(c.shown).size())), c.shown) << Dump(run.pc.con);
  uint8_t attr = c.field == 13 ? MakeAttr(14, 4) : kEditAttr;
  // Taken one column in, on the value itself, to show that leaving the field does not repaint it
  // in the idle colour.
  EXPECT_EQ(run.pc.con.At(c.row, c.col + 1).attr, attr);
}

INSTANTIATE_TEST_SUITE_P(Node, ToggleTable, ::testing::ValuesIn(kToggles),
                         tarn::test::CaseName());

TEST_F(NodeScreenTest, ComPortToggleShowsTheRestoredIrqAndBase) {
  // Settings away from the standard. The press steps node 1 from port 1 to port 2, which must
  // bring back IRQ 3 and base 02F8 in the neighbouring boxes as well as in the settings.
  run.config.cfg.comPorts[2] = {"11", "0300"};
  Open(8);
  Space(host);
  Down(host);
  RunNodeField(screen, 8);
  EXPECT_EQ(At(16, 40, 4), " 3  ");
  EXPECT_EQ(At(16, 25, 6), " 02F8 ");
  EXPECT_EQ(run.pc.con.At(16, 41).attr, kValueAttr);
}

struct BaudEntry {
  const char* stored;
  const char* shown;  // at row 14, column 35 on entering the field
  const char* firstPress;
};
// An empty rate is shown as AUTO and steps like AUTO. The end of the cycle is 115200, AUTO, LOCAL,
// and then 300 again. A rate outside the list is shown but has no place to step on from, so the
// first press starts at 300.
constexpr BaudEntry kBaudEntries[] = {
    {"2400", "2400   ", "4800"},    {"LOCAL", "LOCAL  ", "300"},   {"AUTO", "AUTO   ", "LOCAL"},
    {"", "AUTO   ", "LOCAL"},       {"115200", "115200 ", "AUTO"}, {"300", " 300   ", "1200"},
    // Not in the list: shown as stored, and the first press gives 300.
    {"14400", "14400  ", "300"},    {"28800", "28800  ", "300"},
};

TEST_F(NodeScreenTest, BaudFieldOnEntry) {
  for (const BaudEntry& b : kBaudEntries) {
    SCOPED_TRACE(b.stored);
    run.config.cfg.nodes[1].baud = b.stored;
    Open(9);
    RunFor(1, [&] { RunNodeField(screen, 9); });
    EXPECT_EQ(At(14, 33, 9), std::string("  ") + b.shown);  // the box blanked, the rate from 35
    EXPECT_EQ(run.pc.con.At(14, 33).attr, kEditAttr);
    EXPECT_EQ(run.config.cfg.nodes[1].baud, b.stored);  // entering changes nothing

    // Opened a second time because the first run was stopped by the time limit. This run starts
    // from the same stored rate, which the check above has just confirmed.
    Open(9);
    Space(host);
    Down(host);
    RunNodeField(screen, 9);
    EXPECT_EQ(run.config.cfg.nodes[1].baud, b.firstPress);
  }
}

TEST_F(NodeScreenTest, NodeFieldBlinksWhileFocusedAndStopsWhenLeft) {
  run.config.cfg.nodeCount = "12";
  Open(13, "10");
  RunFor(1, [&] { RunNodeField(screen, 13); });
  EXPECT_EQ(At(16, 52, 2), "10");
  // Foreground 30 is yellow, 14, plus 16 for blinking; once the field is left, the plain 14 is
  // expected.
  EXPECT_EQ(run.pc.con.At(16, 52).attr, MakeAttr(30, 4));
  EXPECT_TRUE(run.pc.con.Find("Use [SPACEBAR] to View NEXT NODE")) << Dump(run.pc.con);

  Space(host);
  Space(host);
  Space(host);  // 11, 12, then 1: no digit of 12 may stay behind
  Down(host);
  RunNodeField(screen, 13);
  EXPECT_EQ(screen.currentNode, "1");
  EXPECT_EQ(At(16, 52, 3), "1  ");
  EXPECT_EQ(run.pc.con.At(16, 52).attr, MakeAttr(14, 4));
  EXPECT_EQ(At(12, 26, 21), "C:\\PCB\\NODE1\\DOOR.SYS");  // the values follow the node
}

TEST_F(NodeScreenTest, HeldButtonStepsAboutEveryThirteenHundredths) {
  run.pc.MousePresent = 1;
  Open(12);
  MoveMouse(run.pc, 16, 41);  // over the IRQ field itself
  // At about 0.13 seconds a step, one second gives between seven and eight steps. The bounds of 6
  // and 8 allow for where the polling falls.
  host.Button(1).After(1.0).Button(0).After(0.5);
  Down(host);
  RunNodeField(screen, 12);
  // The first step gives IRQ 1 whatever was stored, so the number reached is also the number of
  // steps made.
  long irq = TextToNumber(run.config.cfg.comPorts[1].irq);
  EXPECT_GE(irq, 6);
  EXPECT_LE(irq, 8);
}

TEST_F(NodeScreenTest, HeldButtonStopsWhenThePointerLeavesTheField) {
  run.pc.MousePresent = 1;
  Open(12);
  MoveMouse(run.pc, 16, 41);
  // Column 50 belongs to the Node field. The move ends this field without a key and gives the
  // focus to 13, even though the button is still down. In 0.3 seconds two or three steps fit, and
  // one is the least accepted.
  host.Button(1).After(0.3).Mouse(16, 50);
  RunNodeField(screen, 12);
  EXPECT_EQ(screen.FocusField, 13);
  long irq = TextToNumber(run.config.cfg.comPorts[1].irq);
  EXPECT_GE(irq, 1);
  EXPECT_LE(irq, 3);
}

// --- text fields -------------------------------------------------------------

TEST_F(NodeScreenTest, DataFileCheck) {
  struct Case {
    const char* name;
    std::function<void(ScriptedHost&)> script;
    const char* stored;
    int focus;
    // Each rejected name rings once; an accepted one stays silent.
    int bells;
    // Virtual seconds spent in the field. They show whether the four-second wait ran its course or
    // was cut short.
    double minSeconds, maxSeconds;
  };
  // Eight Backspaces, the length of the DOOR.SYS that each case starts with.
  auto clear = [](ScriptedHost& h) {
    for (int i = 0; i < 8; ++i) h.Key(8, kScanBackspace);
  };
  const Case cases[] = {
      {"LowerCaseIsStoredUpperCase", [&](ScriptedHost& h) { clear(h); h.Type("door.sys"); Down(h); }, "DOOR.SYS", 7,
       0, 0, 1},
      {"SupportedNameAnywhereInTheValue", [&](ScriptedHost& h) { clear(h); h.Type("mydoor.sys"); Up(h); },
       "MYDOOR.SYS", 5, 0, 0, 1},
      {"DorinfoWithNodeNumber", [&](ScriptedHost& h) { clear(h); h.Type("dorinfo2.def"); Enter(h); },
       "DORINFO2.DEF", 7, 0, 0, 1},
      // Rejected: the bell, NOT SUPPORTED and the list for four seconds, then
      // the field again; the key that ends the accepted edit moves the focus.
      {"UnsupportedAskedAgainAfterFourSeconds",
       [&](ScriptedHost& h) {
         clear(h);
         h.Type("door.txt");
         Up(h);
         // The pointer move has no effect of its own. It is there so that the script goes on only
         // after the expected text has appeared.
         h.When("NOT SUPPORTED").Mouse(1, 1);
         h.When("DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, CALLINFO.BBS").Mouse(1, 1);
         // Typing has to wait for the normal prompt, since a key pressed earlier would end the
         // four-second wait.
         h.When("Enter The DATA File For Your BBS").Type("chain.txt");
         Down(h);
       },
       "CHAIN.TXT", 7, 1, 4.0, 4.5},
      {"AKeyEndsTheWaitAndIsTyped",
       [&](ScriptedHost& h) {
         clear(h);
         h.Type("x");
         Down(h);
         // This s both ends the wait and becomes the first letter of the new name, giving
         // SFDOORS.DAT together with the rest. A lost key would leave FDOORS.DAT, which is not on
         // the list.
         h.When("NOT SUPPORTED").Type("s");
         h.Type("fdoors.dat");
         Up(h);
       },
       "SFDOORS.DAT", 5, 1, 0, 1},
      {"EmptyIsUnsupported",
       [&](ScriptedHost& h) {
         clear(h);
         Enter(h);
         h.When("NOT SUPPORTED").Type("callinfo.bbs");
         Enter(h);
       },
       "CALLINFO.BBS", 7, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the value and the bell count are put back before each.
    run.config.cfg.bbsData = "DOOR.SYS";
    host.bells = 0;
    Open(6);
    c.script(host);
    double start = host.Now();
    RunNodeField(screen, 6);
    double took = host.Now() - start;
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_EQ(run.config.cfg.bbsData, c.stored);
    EXPECT_EQ(screen.FocusField, c.focus);
    EXPECT_EQ(host.bells, c.bells);
    EXPECT_GE(took, c.minSeconds);
    EXPECT_LT(took, c.maxSeconds);
  }
}

TEST_F(NodeScreenTest, DataFileRejectionShowsNotSupportedInTheField) {
  Open(6);
  for (int i = 0; i < 8; ++i) host.Key(8, kScanBackspace);
  host.Type("abc");
  Enter(host);
  // Two seconds is inside the four-second wait, so the message and the list of names are still on
  // the screen.
  RunFor(2, [&] { RunNodeField(screen, 6); });
  // The message is padded to 21 characters, the full width of the box from column 51 to 71, so
  // nothing of the rejected name shows beside it.
  EXPECT_EQ(At(10, 51, 21), " NOT SUPPORTED       ");
  EXPECT_EQ(run.pc.con.At(10, 52).attr, kEditAttr);
  EXPECT_TRUE(run.pc.con.Find("DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, CALLINFO.BBS"));
  // The rejected text is not kept in the settings; a run broken off here holds an empty name.
  EXPECT_EQ(run.config.cfg.bbsData, "");
}

TEST_F(NodeScreenTest, PathToDataNamesTheDropFile) {
  struct Case {
    const char* data;
    const char* before;  // the path as read from the file
    const char* typed;
    const char* stored;
  };
  // A typed path is turned to upper case and gets the data file's name unless it already contains
  // it. C:\PCB\NODE2 gains \DOOR.SYS, while the form with a final backslash gains only DOOR.SYS.
  // An empty path stays empty. An untouched path in lower case is recognised despite its case and
  // is left as it was.
  const Case cases[] = {
      {"DOOR.SYS", "", "pcb\\door.sys", "PCB\\DOOR.SYS"},
      {"DOOR.SYS", "", "C:\\PCB\\NODE2\\", "C:\\PCB\\NODE2\\DOOR.SYS"},
      {"DOOR.SYS", "", "C:\\PCB\\NODE2", "C:\\PCB\\NODE2\\DOOR.SYS"},
      {"DOOR.SYS", "", "", ""},
      {"CHAIN.TXT", "", "c:\\wwiv", "C:\\WWIV\\CHAIN.TXT"},
      {"DORINFO1.DEF", "", "d:\\rbbs\\dorinfo1.def", "D:\\RBBS\\DORINFO1.DEF"},
      // A hand-edited path in lower case already names the drop file.
      {"DOOR.SYS", "c:\\pcb\\door.sys", "", "c:\\pcb\\door.sys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    run.config.cfg.bbsData = c.data;
    run.config.cfg.nodes[1].path = c.before;
    // Lower case is allowed beforehand, so the capitals in the stored path must come from the
    // field itself, which has to restore the setting afterwards.
    run.AllowLowerCase = 1;
    Open(7);
    host.Type(c.typed);
    Enter(host);
    RunNodeField(screen, 7);
    EXPECT_EQ(run.config.cfg.nodes[1].path, c.stored);
    EXPECT_EQ(screen.FocusField, 8);
    EXPECT_EQ(run.AllowLowerCase, 1);  // upper case only for the edit
  }
}

TEST_F(NodeScreenTest, PathPromptNamesDropFileAndNode) {
  Open(7, "2");
  RunFor(1, [&] { RunNodeField(screen, 7); });
  EXPECT_TRUE(run.pc.con.Find("Enter the Drive and Path to DOOR.SYS for NODE 2")) << Dump(run.pc.con);
}

TEST_F(NodeScreenTest, CaseRules) {
  // BBS Name switches the upper-case conversion off and leaves it off; the
  // Sysop field then keeps the case too.
  run.AllowLowerCase = 0;
  // Emptied so that the stored text is exactly what is typed, with no old value in front.
  run.config.cfg.bbsName.clear();
  run.config.cfg.sysop.clear();
  Open(2);
  host.Type("Tiny Bbs");
  Down(host);
  RunNodeField(screen, 2);
  EXPECT_EQ(run.config.cfg.bbsName, "Tiny Bbs");
  EXPECT_EQ(run.AllowLowerCase, 1);
  Open(4);
  host.Type("Ada");
  Down(host);
  RunNodeField(screen, 4);
  EXPECT_EQ(run.config.cfg.sysop, "Ada");

  // On a fresh run (conversion on) the Sysop field upper-cases.
  ScriptedHost h2;
  tarn::Session r2(h2);
  h2.timeLimit = 60;
  // A new session has none of the fixture's settings, so a node count is given here.
  r2.config.cfg.nodeCount = "1";
  h2.Type("ada");
  Down(h2);
  tarn::NodeScreen s2(r2);
  // The field is run on its own, with no screen drawn before it.
  RunNodeField(s2, 4);
  EXPECT_EQ(r2.config.cfg.sysop, "ADA");
}

TEST_F(NodeScreenTest, TotalNodesIsLimitedToTheTable) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // Only the upper end is limited: 150 becomes 99, the last node of the table. Zero and text that
  // is no number are stored as typed, so code that uses the count has to cope with them.
  const Case cases[] = {{"150", "99"}, {"99", "99"}, {"7", "7"}, {"abc", "ABC"}, {"0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // With the conversion on, abc is stored as ABC, which shows that the text passed through the
    // field.
    run.AllowLowerCase = 0;
    run.config.cfg.nodeCount.clear();  // an empty field takes all three characters
    Open(1);
    host.Type(c.typed);
    Enter(host);
    RunNodeField(screen, 1);
    EXPECT_EQ(run.config.cfg.nodeCount, c.stored);
  }
}

struct PageCase {
  const char* count;
  const char* from;
  int scan;
  const char* to;
};
// Page Up goes to the node before, Page Down to the node after, and both wrap at the count. A
// count of 0 or one that is no number acts as a single node, and 150 acts as 99. With a count of 5
// and node 12 shown, Page Up gives 11 and Page Down gives 1.
constexpr PageCase kPages[] = {
    {"3", "1", kScanPgUp, "3"},  {"3", "3", kScanPgDn, "1"},   {"3", "2", kScanPgUp, "1"},
    {"3", "2", kScanPgDn, "3"},  {"0", "1", kScanPgUp, "1"},   {"abc", "1", kScanPgDn, "1"},
    {"150", "1", kScanPgUp, "99"}, {"12", "10", kScanPgUp, "9"}, {"12", "1", kScanPgUp, "12"},
    // Total Nodes lowered under the node shown: down goes one less, up wraps.
    {"5", "12", kScanPgUp, "11"}, {"5", "12", kScanPgDn, "1"},
};

TEST_F(NodeScreenTest, PageUpAndDownInEveryTextField) {
  for (int field : {1, 2, 4, 5, 6, 7, 11}) {
    for (const PageCase& p : kPages) {
      SCOPED_TRACE("field " + std::to_string(field) + " count " + p.count + " from " + p.from);
      run.config.cfg.nodeCount = p.count;
      Open(field, p.from);
      host.Key(0, p.scan);
      RunNodeField(screen, field);
      EXPECT_EQ(screen.currentNode, p.to);
      // A page key ends the edit but keeps the focus, so the same field opens again on the other
      // node.
      EXPECT_EQ(screen.FocusField, field);
      // A one-digit number is followed by a blank. Going from 10 to 9 must show "9 "; without the
      // blank the old 0 would remain and read as 90.
      std::string shown = std::string(p.to) + (std::string(p.to).size() == 1 ? " " : "");
      EXPECT_EQ(At(16, 52, 2), shown);  // the whole number replaced
      EXPECT_EQ(run.pc.con.At(16, 52).attr, MakeAttr(14, 4));
    }
  }
}

TEST_F(NodeScreenTest, AnOverlongValueFromTheFileLeavesTheArtWhole) {
  struct Case {
    int field, row;
    // Returns a reference, so the same pointer serves both to put in the long value and to check
    // it afterwards.
    std::string& (*value)(tarn::Session&);
  };
  const Case cases[] = {
      {2, 6, [](tarn::Session& r) -> std::string& { return r.config.cfg.bbsName; }},
      {7, 12, [](tarn::Session& r) -> std::string& { return r.config.cfg.nodes[1].path; }},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return "field " + std::to_string(c.field); },
      [&](const Case& c) {
        Open(c.field);
        // A copy of the whole screen with an ordinary value, to compare with after the long one
        // has been shown.
        const Console art = run.pc.con;  // the value shown cut, the art around it
        // 69 characters for a box of 47. It ends with the drop file's name so that the path field
        // has nothing to add and the value can be compared unchanged.
        const std::string longer = std::string(60, 'W') + "\\DOOR.SYS";
        c.value(run) = longer;
        Open(c.field);
        Enter(host);
        RunNodeField(screen, c.field);
        ShowNodeValues(screen);  // as the screen's loop does after each field
        EXPECT_EQ(c.value(run), longer) << "kept whole";
        // Column 72 is the first one past both boxes, so text running over the edge would show
        // there, and text wrapping round would show on the row below.
        EXPECT_EQ(test::Region(run.pc.con, c.row, c.row + 1, 72, 80), test::Region(art, c.row, c.row + 1, 72, 80));
        EXPECT_EQ(test::Region(run.pc.con, c.row + 1, c.row + 1, 1, 80), test::Region(art, c.row + 1, c.row + 1, 1, 80));
      });
}

TEST_F(NodeScreenTest, PagingFromAPathStoresItWithoutPadding) {
  run.config.cfg.nodes[1].path.clear();
  Open(7);
  host.Type("c:\\pcb\\node1");
  // The page key must first store the edit under node 1, with the file name added, and only then
  // change the node. In the other order node 2 would receive the path.
  host.Key(0, kScanPgDn);
  RunNodeField(screen, 7);
  EXPECT_EQ(screen.currentNode, "2");
  EXPECT_EQ(run.config.cfg.nodes[1].path, "C:\\PCB\\NODE1\\DOOR.SYS");
  EXPECT_EQ(run.config.cfg.nodes[2].path, "C:\\PCB\\NODE2\\DOOR.SYS");
}

TEST_F(NodeScreenTest, BaseAddressEditsTheNodesPort) {
  // Node 2 uses port 2, so the edit must go to that entry. Port 1 is checked as well, since it is
  // what a mix-up with the first node would change.
  Open(11, "2");
  for (int i = 0; i < 4; ++i) host.Key(8, kScanBackspace);
  host.Type("2f0");
  Down(host);
  RunNodeField(screen, 11);
  EXPECT_EQ(run.config.cfg.comPorts[2].base, "2F0");
  EXPECT_EQ(run.config.cfg.comPorts[1].base, "03F8");
  EXPECT_EQ(screen.FocusField, 12);
}

TEST_F(NodeScreenTest, PortOutsideTheTableShowsEmptyAndIsNeverTouched) {
  // The port table runs from 1 to 4. Port 7 has no entry, so both boxes stay blank and edits have
  // nowhere to go; an unchecked index would reach past the table.
  run.config.cfg.nodes[1].comPort = "7";
  Open(11);
  EXPECT_EQ(At(16, 25, 6), "      ");
  EXPECT_EQ(At(16, 40, 4), "    ");
  host.Type("ab");
  Down(host);
  RunNodeField(screen, 11);
  Space(host);
  Down(host);
  RunNodeField(screen, 12);
  // The loop catches an edit that blanked some other port. The check after it makes sure that the
  // typed text did not land on port 1.
  for (int p = 1; p <= 4; ++p) EXPECT_FALSE(run.config.cfg.comPorts[p].base.empty());
  EXPECT_EQ(run.config.cfg.comPorts[1].base, "03F8");
}

// --- hover -----------------------------------------------------------------

TEST_F(NodeScreenTest, HoverMovesTheFocus) {
  struct Case {
    int field, row, col, focus;
  };
  // Field in focus, pointer position and field expected. Columns 25 and 71 are the two ends of the
  // BBS Name box and both count as inside; column 29 is the end of the Total Nodes box.
  const Case cases[] = {
      {3, 6, 25, 2},   {3, 6, 71, 2},   {4, 4, 29, 1},  {1, 10, 50, 6}, {7, 14, 22, 8}, {9, 14, 63, 10},
      {12, 16, 54, 13}, {13, 16, 63, 14}, {14, 4, 25, 1}, {14, 16, 46, 13}, {2, 16, 70, 14}, {11, 8, 35, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
    run.pc.MousePresent = 1;
    Open(c.field);
    // The pointer starts outside the fields, so the focus moves because of the later move and not
    // because of where the pointer was at the start.
    MoveMouse(run.pc, 1, 1);
    // No key follows, so the hover alone has to end the field.
    host.After(0.2).Mouse(c.row, c.col);
    if (c.field == 14)
      EXPECT_FALSE(NodeDoneStep(screen));
    else
      RunNodeField(screen, c.field);
    EXPECT_EQ(screen.FocusField, c.focus);
  }
}

TEST_F(NodeScreenTest, HoverNeedsAMouseAndAnotherField) {
  struct Case {
    int mouse, row, col;
  };
  // No mouse: the pointer means nothing. Next to an area or over the field
  // itself: nothing moves either.
  const Case cases[] = {{0, 6, 30}, {1, 6, 24}, {1, 6, 72}, {1, 5, 30}, {1, 8, 30}, {1, 16, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mouse) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
    run.pc.MousePresent = c.mouse;
    Open(3);
    MoveMouse(run.pc, c.row, c.col);
    // Only this Down may end the field, giving focus 4. Had the pointer counted, the focus would
    // have gone elsewhere before the key arrived.
    host.After(0.3).Key(0, kScanDown);
    RunNodeField(screen, 3);
    EXPECT_EQ(screen.FocusField, 4);
  }
}

TEST_F(NodeScreenTest, HeldButtonOnDoneSavesOnlyOutsideTheFields) {
  run.pc.MousePresent = 1;
  Open(14);
  MoveMouse(run.pc, 16, 65);
  // The pointer leaves Done for row 22, where there is no field, so Done keeps the focus and the
  // held button counts as choosing it.
  host.After(0.2).Mouse(22, 40).Button(1);
  EXPECT_TRUE(NodeDoneStep(screen));

  Open(14);
  MoveMouse(run.pc, 16, 65);
  // Here the pointer goes to the BBS Version box. The hover takes the focus to 5 first, so the
  // button no longer means Done.
  host.After(0.2).Mouse(10, 30).Button(1);
  EXPECT_FALSE(NodeDoneStep(screen));
  EXPECT_EQ(screen.FocusField, 5);
  host.Button(0);
}

// --- escape -------------------------------------------------------------

TEST_F(NodeScreenTest, EscapeAnywhereQuitsWithoutSaving) {
  for (int field = 1; field <= 14; ++field) {
    SCOPED_TRACE(field);
    Open(field);
    // The x makes an unfinished edit in the text fields, which Escape has to drop along with
    // everything else not yet saved.
    host.Type("x").Key(27, kScanEsc);
    if (field == 14)
      EXPECT_THROW(NodeDoneStep(screen), ProgramExit);
    else
      EXPECT_THROW(RunNodeField(screen, field), ProgramExit);
    EXPECT_TRUE(run.pc.con.Find("  ESC Key Pressed - Quick Exit To DOS!  "));
    // The settings in memory were changed after this text was read, so even a save without any
    // edit would make the two differ.
    EXPECT_EQ(host.ReadFile("TARNVIK/TARNVIK.INI"), savedIni);
  }
}

// --- drawing ------------------------------------------------------------------

struct Label {
  int row, col;
  const char* text;
};
constexpr Label kLabels[] = {
    {4, 9, "Total Nodes"}, {6, 9, "BBS Name"},     {8, 9, "BBS Type"}, {8, 39, "Sysop"},
    {10, 9, "BBS Version"}, {10, 39, "Data File"}, {12, 9, "Path to Data"}, {14, 9, "Comport"},
    {14, 26, "Baud"},      {14, 47, "Locked Port"}, {16, 9, "Base Address"}, {16, 34, "IRQ"},
};
struct Box {
  // Both columns are inclusive; the shadow of the box begins at the column after the last.
  int row, first, last;
};
constexpr Box kBoxes[] = {
    {4, 25, 29}, {6, 25, 71}, {8, 25, 35},  {8, 47, 71},  {10, 25, 33}, {10, 51, 71},
    {12, 25, 71}, {14, 20, 22}, {14, 33, 41}, {14, 63, 71}, {16, 25, 30}, {16, 40, 43},
};

TEST_F(NodeScreenTest, ColourArt) {
  // Empty settings, so that no value is drawn into the boxes and the bare art can be checked.
  run.config.cfg = SetupConfig{};
  run.pc.MousePresent = 0;
  DrawNodeScreen(screen);
  const Console& con = run.pc.con;
  EXPECT_EQ(con.At(1, 1).ch, 0xB0);
  EXPECT_EQ(con.At(1, 1).attr, MakeAttr(6, 0));
  EXPECT_EQ(con.At(24, 80).ch, 0xB0);
  EXPECT_EQ(con.At(24, 80).attr, MakeAttr(6, 0));
  // The raised panel, its outline and its shadow.
  EXPECT_EQ(con.At(2, 40).ch, 0xDC);
  EXPECT_EQ(con.At(2, 40).attr, MakeAttr(8, 7));
  EXPECT_EQ(con.At(21, 40).ch, 0xDC);
  EXPECT_EQ(con.At(10, 5).ch, 0xDD);
  EXPECT_EQ(con.At(10, 75).ch, 0xDE);
  // Shifting the attribute right by four leaves the background, so these checks hold whatever the
  // foreground is.
  EXPECT_EQ(con.At(10, 4).attr >> 4, 7);
  EXPECT_EQ(con.At(10, 76).attr >> 4, 7);
  EXPECT_EQ(con.At(18, 6).attr >> 4, 1);  // the blue area
  EXPECT_EQ(con.At(18, 74).attr >> 4, 1);
  for (int r = 3; r <= 22; ++r) {
    EXPECT_EQ(con.At(r, 77).ch, 0xB0);
    EXPECT_EQ(con.At(r, 78).attr, MakeAttr(8, 0));
  }
  EXPECT_EQ(con.At(22, 40).attr, MakeAttr(8, 0));
  for (const Label& l : kLabels) {
    SCOPED_TRACE(l.text);
    int len = static_cast<int>(std::string(l.text).size());
    EXPECT_EQ(con.Text(l.row, l.col, len), l.text);
    // The face has one blank on each side of the text. Total Nodes starts at column 9 and has 11
    // letters, so its face covers columns 8 to 20 and its shadow stands at 21.
    EXPECT_TRUE(test::AttrRun(con, l.row, l.col - 1, len + 2, MakeAttr(1, 7)));
    EXPECT_EQ(con.At(l.row, l.col + len + 1).ch, 0xDB);  // shadow right
    EXPECT_EQ(con.At(l.row, l.col + len + 1).attr & 0x0F, 0);
    EXPECT_EQ(con.At(l.row + 1, l.col + len).ch, 0xDF);  // shadow below
  }
  for (const Box& b : kBoxes) {
    // Row and column in one number for the failure message: the box at row 4, column 25 is
    // reported as 425.
    SCOPED_TRACE(b.row * 100 + b.first);
    EXPECT_TRUE(test::AttrRun(con, b.row, b.first, b.last - b.first + 1, MakeAttr(0, 3)));
    EXPECT_EQ(con.At(b.row, b.last + 1).ch, 0xDB);
    EXPECT_EQ(con.At(b.row + 1, b.last + 1).ch, 0xDF);
    EXPECT_EQ(con.At(b.row + 1, b.first + 1).ch, 0xDF);
  }
  EXPECT_EQ(con.Text(16, 47, 4), "Node");
  EXPECT_TRUE(test::AttrRun(con, 16, 47, 4, MakeAttr(14, 4)));
  EXPECT_EQ(con.At(16, 46).attr >> 4, 4);
  EXPECT_EQ(con.At(16, 54).attr >> 4, 4);
  EXPECT_EQ(con.Text(16, 65, 4), "Done");
  EXPECT_TRUE(test::AttrRun(con, 16, 65, 4, MakeAttr(15, 4)));
  EXPECT_EQ(con.At(16, 63).attr >> 4, 4);
  EXPECT_EQ(con.At(16, 70).attr >> 4, 4);
  EXPECT_EQ(con.At(16, 71).ch, 0xDB);
  // The prompt line is left black.
  EXPECT_TRUE(test::AttrRun(con, 19, 8, 64, con.At(19, 8).attr));
  EXPECT_EQ(con.At(19, 8).attr >> 4, 0);
  EXPECT_EQ(con.Text(19, 8, 64), std::string(64, ' '));
  // Columns 7 and 72 are still blue, so the black prompt line is exactly the 64 columns from 8 to
  // 71.
  EXPECT_EQ(con.At(19, 7).attr >> 4, 1);
  EXPECT_EQ(con.At(19, 72).attr >> 4, 1);
}

TEST_F(NodeScreenTest, MonochromePanel) {
  run.pc.ColorMode = 0;
  DrawNodeScreen(screen);
  const Console& con = run.pc.con;
  for (int c = 5; c <= 74; ++c) {
    EXPECT_EQ(con.At(2, c).ch, 0xDC);
    EXPECT_EQ(con.At(21, c).ch, 0xDF);
  }
  for (int r = 3; r <= 20; ++r) {
    EXPECT_EQ(con.At(r, 5).ch, 0xDD);
    EXPECT_EQ(con.At(r, 74).ch, 0xDE);
  }
  EXPECT_EQ(con.At(18, 40).ch, 0xB0);
  EXPECT_EQ(con.At(1, 1).ch, ' ');
  EXPECT_EQ(con.At(23, 40).ch, ' ');
  for (const Label& l : kLabels) EXPECT_EQ(con.Text(l.row, l.col, static_cast<int>(std::string(l.text).size())), l.text);
  EXPECT_EQ(con.Text(16, 47, 4), "Node");
  EXPECT_EQ(con.Text(16, 65, 4), "Done");
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) {
      uint8_t a = con.At(r, c).attr;
      // A space may have another attribute, since the blank boxes and faces are drawn that way; a
      // visible character may not. ASSERT stops at the first bad cell instead of reporting up to
      // 1920 of them.
      ASSERT_TRUE(a == MakeAttr(15, 0) || con.At(r, c).ch == ' ') << r << "," << c;
    }

  ShowNodeValues(screen);
  EXPECT_EQ(con.Text(6, 26, 14), "Harbour Lights");
  for (const Box& b : kBoxes)
    if (b.row != 8 || b.first != 25) {
      EXPECT_EQ(con.At(b.row, b.first).attr, MakeAttr(0, 15)) << b.row << "," << b.first;
    }
}

TEST_F(NodeScreenTest, ValuesOfTheCurrentNode) {
  Open(1, "2");
  struct Shown {
    int row, col;
    const char* text;
  };
  // Path, rate, lock and port come from node 2, and the base address and IRQ from port 2, which
  // that node uses. The count, names and version are shared by all nodes. Each text is checked
  // from the blank at the left edge of its box.
  const Shown shown[] = {
      {4, 25, " 3   "},
      {6, 25, " Harbour Lights "},
      {8, 25, "  PCBoard  "},
      {8, 47, " Ada Byron "},
      {10, 25, " 15.2    "},
      {10, 51, " DOOR.SYS "},
      {12, 25, " C:\\PCB\\NODE2\\DOOR.SYS "},
      {14, 20, " 2 "},
      {14, 33, "  2400   "},
      {14, 63, " LOCKED  "},
      {16, 25, " 02F8 "},
      {16, 40, " 3  "},
  };
  for (const Shown& s : shown) {
    EXPECT_EQ(At(s.row, s.col, static_cast<int>(std::string(s.text).size())), s.text) << Dump(run.pc.con);
    EXPECT_EQ(run.pc.con.At(s.row, s.col).attr, kValueAttr);
  }
  EXPECT_EQ(At(16, 52, 2), "2 ");
  // The prompt line stays empty until a field runs, because each field writes its own prompt.
  EXPECT_EQ(At(19, 8, 64), std::string(64, ' '));
  EXPECT_FALSE(run.pc.con.CursorVisible());
}

TEST_F(NodeScreenTest, OverlongValuesStayInsideTheirBoxes) {
  run.config.cfg.bbsVersion = std::string(30, 'V');
  run.config.cfg.bbsName = std::string(70, 'N');
  Open(1);
  EXPECT_EQ(At(10, 26, 9), std::string(9, 'V'));
  EXPECT_EQ(At(10, 39, 9), "Data File");
  // The box ends at column 71, and 46 characters from column 26 fill it exactly. The block at
  // column 72 is its shadow, which must survive.
  EXPECT_EQ(At(6, 26, 46), std::string(46, 'N'));
  EXPECT_EQ(run.pc.con.At(6, 72).ch, 0xDB);
  EXPECT_EQ(run.config.cfg.bbsName.size(), 70u);  // the value itself is kept whole
}

// --- whole screen -----------------------------------------------------------

TEST_F(NodeScreenTest, OpensAtNodeOneAndFieldOne) {
  // Left over as if from an earlier visit; the screen has to start again at node 1 and field 1.
  screen.currentNode = "3";
  screen.FocusField = 9;
  RunFor(2, [&] { RunNodeSettings(screen); });
  EXPECT_EQ(screen.currentNode, "1");
  EXPECT_EQ(screen.FocusField, 1);
  EXPECT_EQ(At(16, 52, 1), "1");
  EXPECT_EQ(At(12, 26, 21), "C:\\PCB\\NODE1\\DOOR.SYS");
  EXPECT_TRUE(run.pc.con.Find("Enter The Total Number of BBS NODES (Page Up/Down to View)")) << Dump(run.pc.con);
  EXPECT_TRUE(run.pc.con.CursorVisible());
  EXPECT_EQ(run.pc.con.Row(), 4);
  // The box starts at column 25 with a blank and the 3 stands at 26, so the cursor waits at 27.
  EXPECT_EQ(run.pc.con.Col(), 27);  // after the count, ready to type
}

TEST_F(NodeScreenTest, ArrowsAreTakenBackByAPointerLeftOverAField) {
  run.pc.MousePresent = 1;
  // The pointer rests on the BBS Name box: Down from it is taken back at once.
  Down(host);
  // The pointer is put on the BBS Name box once that field has the focus. Down moves on to field
  // 3, the resting pointer pulls the focus back to 2, and the last move takes the pointer off the
  // fields so that nothing changes after that.
  host.When("Enter Your BBS Name").Mouse(6, 40).After(0.2).Key(0, kScanDown).After(0.5).Mouse(23, 40);
  RunFor(3, [&] { RunNodeSettings(screen); });
  EXPECT_EQ(screen.FocusField, 2) << Dump(run.pc.con);
}

TEST_F(NodeScreenTest, TypicalSessionIsSaved) {
  // These three start empty or different, so their final values must come from the keys below.
  run.config.cfg.sysop.clear();
  run.config.cfg.bbsType = "GAP";
  run.config.cfg.nodes[1].path.clear();
  // Total Nodes -> BBS Name -> BBS Type (PCBoard) -> Sysop -> Version -> Data
  // File -> Path to Data -> ... -> Done.
  Down(host);
  Down(host);
  // One press from GAP gives PCBoard, because this toggle begins at the top of its list and not at
  // the stored type.
  Space(host);
  Down(host);
  host.Type("ADA BYRON");
  Enter(host);
  Down(host);
  Down(host);
  host.Type("c:\\pcb\\node1");
  Enter(host);
  // Enter on the path leaves the focus at field 8, and six Downs lead from there to 14, the Done
  // button.
  for (int i = 0; i < 6; ++i) Down(host);
  Enter(host);
  RunNodeSettings(screen);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_EQ(run.config.cfg.sysop, "ADA BYRON");
  EXPECT_EQ(run.config.cfg.bbsType, "PCB");
  EXPECT_EQ(run.config.cfg.nodes[1].path, "C:\\PCB\\NODE1\\DOOR.SYS");

  // Read back from disk, so the test covers the written file and not just the settings in memory.
  // The lines for node 2 and port 2 were not edited and must be there as well.
  std::string ini = host.ReadFile("TARNVIK/TARNVIK.INI");
  for (const char* line : {"[BBS SETUP]\r\n", "bbs name=Harbour Lights\r\n", "bbs type=PCB\r\n",
                           "bbs data=DOOR.SYS\r\n", "sysop=ADA BYRON\r\n", "nodes=3\r\n",
                           "node1=C:\\PCB\\NODE1\\DOOR.SYS\r\n", "node2 baud=2400\r\n", "node2 lock=LOCKED\r\n",
                           "comport2 base=02F8\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  EXPECT_FALSE(host.tones.empty());  // the Done button's sound
}

// A failed Done keeps the screen and its edits: the reason stays on rows 23
// and 24 until a key, the rows are then as before, and Done again saves.
TEST_F(NodeScreenTest, AFailedSaveStaysOnTheScreenUntilAKeyAndDoneAgainSaves) {
  int failures = 0;
  // Fails the first write step with a full disk and lets later ones through, which stands for a
  // disk put right between the two tries. The counter goes up on write steps only.
  host.Files().faultHook = [&](const FileStep& s) { return s.step == "write" && failures++ == 0 ? kDosDiskFull : 0; };
  // Up from field 1 wraps to 13 and Down then reaches 14, a shorter way to Done than going through
  // each field.
  host.Key(0, kScanUp).Key(0, kScanDown);  // Total Nodes -> Node -> Done
  Enter(host);
  host.At(30).Key(' ', kScanSpace);  // the message dismissed, long after three seconds
  host.After(1).Key(13, kScanEnter);  // Done again, the disk fixed
  std::string heldRows, rowsAfter;
  // Opened here only to record how rows 23 and 24 look before the message; RunNodeSettings draws
  // the screen anew.
  Open(1);
  const std::string rowsBefore = run.pc.con.Text(23, 1, 80) + run.pc.con.Text(24, 1, 80);
  host.onIdle = [&](ScriptedHost& h) {
    const std::string rows = run.pc.con.Text(23, 1, 80) + run.pc.con.Text(24, 1, 80);
    // Just before the key at 30 seconds, and long after a timed message would have gone.
    if (h.Now() > 25 && h.Now() < 30) heldRows = rows;
    // Between the key at 30 seconds and the second Enter one second later, so the rows are seen
    // after the message is dismissed and before the new save.
    if (h.Now() > 30.2 && h.Now() < 31) rowsAfter = rows;
  };
  RunNodeSettings(screen);
  // The callback refers to local strings of this test and must not stay on the host after they are
  // gone.
  host.onIdle = nullptr;
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_NE(heldRows.find("TARNVIK.INI not saved"), std::string::npos) << heldRows;
  EXPECT_NE(heldRows.find("the disk is full"), std::string::npos) << heldRows;
  EXPECT_EQ(rowsAfter, rowsBefore);
  // One bell for the failed try and none for the one that succeeds.
  EXPECT_EQ(host.bells, 1);
  EXPECT_TRUE(screen.save.saved);
  EXPECT_NE(host.ReadFile("TARNVIK/TARNVIK.INI").find("sysop=Ada Byron\r\n"), std::string::npos);
}

TEST_F(NodeScreenTest, DoneAlwaysWritesTheFile) {
  host.Key(0, kScanUp).Key(0, kScanDown);  // Total Nodes -> Node -> Done
  Enter(host);
  // No field was edited on the way to Done, yet the settings in memory must reach the file, which
  // still holds the defaults from the fixture.
  RunNodeSettings(screen);
  std::string ini = host.ReadFile("TARNVIK/TARNVIK.INI");
  EXPECT_NE(ini.find("sysop=Ada Byron\r\n"), std::string::npos) << ini;
}

}  // namespace
}  // namespace tarn
