// The field editor: one row per rule, run on the scripted host.
#include "edit/field_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/run.h"
#include "host/keys.h"
#include "host/scripted_host.h"
#include "pc/input.h"

namespace tarn {
namespace {

enum Ctx { kNode, kCdrom, kProtocol };

constexpr int kRow = 10, kCol = 20;  // where every case's field begins
constexpr int kHoverRow = 7;         // the pointer on this row is "another field"

struct EditCase {
  const char* name;
  Ctx ctx;
  int mouse;
  const char* initial;
  int maxLength;
  int allowLower;
  std::function<void(ScriptedHost&)> script;
  // expected
  const char* value;
  int lastKey;
  int focus;              // FocusField afterwards (starts at 5)
  bool parked;            // pointer at row 25, column 40
  const char* shown;      // screen text from the field's first cell, or nullptr
  const char* node = "2"; // currentNode afterwards
  const char* nodeCount = "4";
  const char* startNode = "2";
};

void Enter(ScriptedHost& h) { h.Key(13, kScanEnter); }

const EditCase kCases[] = {
    {"EmptyValueTakesMaxLengthCharacters", kNode, 0, "", 25, 0,
     [](ScriptedHost& h) { h.Type("abcdefghijklmnopqrstuvwxyz"); Enter(h); },
     "ABCDEFGHIJKLMNOPQRSTUVWXY", kScanEnter, 5, false, "ABCDEFGHIJKLMNOPQRSTUVWXY "},
    {"ShorterValueLeavesLastCellFree", kNode, 0, "AB", 25, 0,
     [](ScriptedHost& h) { h.Type("cdefghijklmnopqrstuvwxyz"); Enter(h); },
     "ABCDEFGHIJKLMNOPQRSTUVWX", kScanEnter, 5, false, "ABCDEFGHIJKLMNOPQRSTUVWX "},
    {"FullValueTakesNothingUntilErased", kNode, 0, "ABCDE", 5, 0,
     [](ScriptedHost& h) { h.Type("x\bz"); Enter(h); },
     "ABCDZ", kScanEnter, 5, false, "ABCDZ"},
    {"LongerValueShownWholeAndErasedFromItsEnd", kNode, 0, "ABCDEFG", 5, 0,
     [](ScriptedHost& h) { h.Type("x\b\bq"); Enter(h); },
     "ABCDEQ", kScanEnter, 5, false, "ABCDEQ "},
    {"BackspaceAtStartDoesNothing", kNode, 0, "", 10, 0,
     [](ScriptedHost& h) { h.Type("\bx"); Enter(h); },
     "X", kScanEnter, 5, false, "X "},
    {"BackspaceTwiceLeavesFirstCharacter", kNode, 0, "ABC", 10, 0,
     [](ScriptedHost& h) { h.Type("\b\b"); Enter(h); },
     "A", kScanEnter, 5, false, "A  "},
    {"LettersUpperCasedUnlessLowerCaseAllowed", kNode, 0, "", 10, 0,
     [](ScriptedHost& h) { h.Type("ab{|}~"); Enter(h); },
     "AB{|}~", kScanEnter, 5, false, "AB{|}~"},
    {"LowerCaseAllowedKeepsCase", kNode, 0, "", 10, 1,
     [](ScriptedHost& h) { h.Type("ab{|}~"); Enter(h); },
     "ab{|}~", kScanEnter, 5, false, "ab{|}~"},
    {"ControlAndHighCharactersIgnored", kNode, 0, "", 10, 0,
     [](ScriptedHost& h) {
       h.Key(9, kScanTab).Key(127, 0).Key(0xE1, 0).Key(0, kScanHome).Key(0, kScanDelete).Key(0, kScanF1).Type("a");
       Enter(h);
     },
     "A", kScanEnter, 5, false, "A "},
    {"PageUpInNodeContextWrapsToLastNode", kNode, 0, "AB", 10, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp); },
     "AB       ", kScanPgUp, 5, false, nullptr, "4", "4", "1"},
    {"PageDownInNodeContextWrapsToFirstNode", kNode, 0, "AB", 10, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgDn).Key(0, kScanPgDn); },  // the second is never read
     "AB       ", kScanPgDn, 5, false, nullptr, "1", "4", "4"},
    {"PageUpIgnoredOnCdromScreen", kCdrom, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp).Key(0, kScanPgDn); Enter(h); },
     "", kScanEnter, 5, false, nullptr, "2"},
    {"PageDownIgnoredInProtocolEditor", kProtocol, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgDn).Key(0, kScanPgUp); Enter(h); },
     "", kScanEnter, 5, false, nullptr, "2"},
    {"EnterWithMouseOnNodeScreenFocusesNextAndParks", kNode, 1, "X", 5, 0, Enter,
     "X", kScanEnter, 6, true, nullptr},
    {"EnterWithMouseOnCdromScreenFocusesNextAndParks", kCdrom, 1, "X", 5, 0, Enter,
     "X", kScanEnter, 6, true, nullptr},
    {"EnterWithMouseInProtocolEditorOnlyParks", kProtocol, 1, "X", 5, 0, Enter,
     "X", kScanEnter, 5, true, nullptr},
    {"EnterWithoutMouseLeavesFocus", kNode, 0, "X", 5, 0, Enter,
     "X", kScanEnter, 5, false, nullptr},
    {"CtrlMEndsWithoutFocusOrPointer", kNode, 1, "X", 5, 0,
     [](ScriptedHost& h) { h.Key(13, 50); },
     "X", 50, 5, false, nullptr},
    {"UpEnds", kCdrom, 0, "X", 5, 0, [](ScriptedHost& h) { h.Key(0, kScanUp); },
     "X", kScanUp, 5, false, nullptr},
    {"DownEnds", kProtocol, 1, "X", 5, 0, [](ScriptedHost& h) { h.Key(0, kScanDown); },
     "X", kScanDown, 5, false, nullptr},
    {"LeftRightIgnoredOnNodeScreen", kNode, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanLeft).Key(0, kScanRight).Type("a"); Enter(h); },
     "A", kScanEnter, 5, false, nullptr},
    {"LeftRightIgnoredOnCdromScreen", kCdrom, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanLeft).Key(0, kScanRight).Type("a"); Enter(h); },
     "A", kScanEnter, 5, false, nullptr},
    {"RightEndsInProtocolEditor", kProtocol, 0, "X", 5, 0, [](ScriptedHost& h) { h.Key(0, kScanRight); },
     "X", kScanRight, 5, false, nullptr},
    {"LeftEndsInProtocolEditor", kProtocol, 0, "X", 5, 0, [](ScriptedHost& h) { h.Key(0, kScanLeft); },
     "X", kScanLeft, 5, false, nullptr},
    // The hover tests set FocusField to 11 (node), 12 (CD-ROM) or 13 (protocol).
    {"HoverEndsOnNodeScreen", kNode, 1, "X", 5, 0,
     [](ScriptedHost& h) { h.Type("y").After(0.1).Mouse(kHoverRow, 30); },
     "XY", 0, 11, false, nullptr},
    {"HoverEndsOnCdromScreen", kCdrom, 1, "X", 5, 0,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30); },
     "X", 0, 12, false, nullptr},
    {"HoverEndsInProtocolEditor", kProtocol, 1, "X", 5, 0,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30); },
     "X", 0, 13, false, nullptr},
    {"PointerIgnoredWithoutMouse", kNode, 0, "X", 5, 0,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30).After(0.5); Enter(h); },
     "X", kScanEnter, 5, false, nullptr},
    {"NodeCountZeroCountsAsOneNode", kNode, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp); },
     "     ", kScanPgUp, 5, false, nullptr, "1", "0", "1"},
    {"NodeCountBeyondTableStopsAtLastNode", kNode, 0, "", 5, 0,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp); },
     "     ", kScanPgUp, 5, false, nullptr, "99", "150", "1"},
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditorTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditorTable, Rule) {
  const EditCase& c = GetParam();
  ScriptedHost host;
  host.timeLimit = 60;
  tarn::Run run(host);
  run.ProtocolScreenActive = c.ctx == kProtocol;
  run.PromptRowOffset = c.ctx == kCdrom ? 2 : 0;
  run.pc.MousePresent = c.mouse;
  run.AllowLowerCase = c.allowLower;
  run.FocusField = 5;
  run.currentNode = c.startNode;
  run.cfg.nodeCount = c.nodeCount;
  auto hover = [](int focus) {
    return [focus](tarn::Run& r) {
      MouseState ms;
      ReadMousePosition(r.pc, ms);
      if (ms.row != kHoverRow || r.FocusField == focus) return false;
      r.FocusField = focus;
      return true;
    };
  };
  run.NodeScreenHitTest = hover(11);
  run.CdromHoverTest = hover(12);
  run.ProtocolHoverTest = hover(13);
  MoveMouse(run.pc, 3, 3);
  c.script(host);

  run.pc.con.Locate(kRow, kCol, 1);
  std::string value = c.initial;
  EditTextField(run, c.maxLength, value);

  EXPECT_EQ(value, c.value);
  EXPECT_EQ(run.LastKey, c.lastKey);
  EXPECT_EQ(run.FocusField, c.focus);
  EXPECT_EQ(run.currentNode, c.node);
  MouseState ms;
  ReadMousePosition(run.pc, ms);
  EXPECT_EQ(ms.row == 25 && ms.col == 40, c.parked) << "pointer at " << ms.row << "," << ms.col;
  if (c.shown) {
    EXPECT_EQ(run.pc.con.Text(kRow, kCol, static_cast<int>(std::string(c.shown).size())), c.shown);
  }
  bool paging = c.lastKey == kScanPgUp || c.lastKey == kScanPgDn;
  if (!paging) {
    EXPECT_EQ(run.pc.con.Row(), kRow + 1);
    EXPECT_EQ(run.pc.con.Col(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, FieldEditorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditor, PageKeysShowTheNewNodeInYellowOnRedWithoutALineEnd) {
  ScriptedHost host;
  host.timeLimit = 60;
  tarn::Run run(host);
  run.cfg.nodeCount = "12";
  run.currentNode = "1";
  host.Key(0, kScanPgUp);
  run.pc.con.Locate(kRow, kCol);
  std::string value = "AB";
  EditTextField(run, 10, value);
  EXPECT_EQ(run.pc.con.Text(16, 52, 2), "12");
  EXPECT_EQ(run.pc.con.At(16, 52).attr, MakeAttr(14, 4));
  EXPECT_EQ(run.pc.con.At(16, 53).attr, MakeAttr(14, 4));
  EXPECT_EQ(run.pc.con.Row(), 16);  // the cursor stays after the number
  EXPECT_EQ(run.pc.con.Col(), 54);
}

TEST(FieldEditor, TypedCharactersShowInTheEditColourAndValueRaw) {
  for (int colour : {1, 0}) {
    ScriptedHost host;
    host.timeLimit = 60;
    tarn::Run run(host);
    run.pc.ColorMode = colour;
    run.AllowLowerCase = 1;
    run.pc.con.SetColour(7, 0);
    host.Type("{x}").Key(13, kScanEnter);
    run.pc.con.Locate(kRow, kCol);
    std::string value = "*~";
    EditTextField(run, 10, value);
    EXPECT_EQ(value, "*~{x}");
    EXPECT_EQ(run.pc.con.Text(kRow, kCol, 5), "*~{x}");  // nothing taken as a colour code
    uint8_t edit = colour ? MakeAttr(14, 4) : MakeAttr(15, 0);
    for (int c = kCol + 2; c < kCol + 5; ++c) EXPECT_EQ(run.pc.con.At(kRow, c).attr, edit) << "colour " << colour;
  }
}

TEST(FieldEditor, ControlBytesInTheStoredValueShowAsGlyphsAndTypingLandsAfterThem) {
  // Form feed, backspace, tab, a screen clear, a cursor move and a C1 byte.
  const std::string stored = "a\fb\bc\td\x1b[2J\x1b[5;5H\x9b";
  ScriptedHost host;
  host.timeLimit = 60;
  tarn::Run run(host);
  run.pc.con.Locate(1, 1);
  run.pc.con.Write("ART");
  host.Type("z").Key(13, kScanEnter);
  run.pc.con.Locate(kRow, kCol, 1);
  std::string value = stored;
  EditTextField(run, 30, value);
  EXPECT_EQ(run.pc.con.Text(1, 1, 3), "ART");  // nothing cleared
  EXPECT_EQ(run.pc.con.Text(kRow, kCol, static_cast<int>(stored.size()) + 1), stored + "Z");
  EXPECT_EQ(value, stored + "Z");
}

TEST(FieldEditor, EscapeQuitsWithoutTouchingTheValue) {
  ScriptedHost host;
  host.timeLimit = 60;
  tarn::Run run(host);
  host.Type("ab").Key(27, kScanEsc);
  std::string value = "Q";
  EXPECT_THROW(EditTextField(run, 10, value), ProgramExit);
  EXPECT_TRUE(run.pc.con.Find("  ESC Key Pressed - Quick Exit To DOS!  "));
  EXPECT_EQ(run.LastKey, kScanEsc);
}

TEST(FieldEditor, MouseWithoutHoverTestsStillEdits) {
  ScriptedHost host;
  host.timeLimit = 60;
  tarn::Run run(host);
  run.pc.MousePresent = 1;
  host.Mouse(kHoverRow, 30).Type("z").Key(0, kScanDown);
  std::string value;
  EditTextField(run, 3, value);
  EXPECT_EQ(value, "Z");
  EXPECT_EQ(run.LastKey, kScanDown);
}

TEST(FieldEditor, EraseLeftBlanksCellsAndShowsTheCursor) {
  ScriptedHost host;
  tarn::Run run(host);
  run.pc.con.Locate(4, 1);
  run.pc.con.Write("HELLO");
  run.pc.con.SetCursorVisible(false);
  EraseLeft(run.pc, 3);
  EXPECT_EQ(run.pc.con.Text(4, 1, 5), "HE   ");
  EXPECT_EQ(run.pc.con.Col(), 3);
  EXPECT_TRUE(run.pc.con.CursorVisible());
}

}  // namespace
}  // namespace tarn
