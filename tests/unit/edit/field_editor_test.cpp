// The field editor: one row per rule, run on the scripted host.
#include "edit/field_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/keys.h"
#include "pc/input.h"
#include "pc/pc.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

// The keys a screen may add: the node screen's page keys, the protocol
// screen's Left and Right.
enum Extra { kNone, kPageKeys, kLeaveKeys };

constexpr int kRow = 10, kCol = 20;  // where every case's field begins
constexpr int kHoverRow = 7;         // the pointer on this row is "another field"

// One row of the rule table. Rows are filled by position, so a field added or moved here shifts
// the meaning of each row in kCases.
struct EditCase {
  const char* name;
  // Picks which option list Rule fills: kPageKeys sets pageKeys, kLeaveKeys sets leaveKeys, and
  // kNone leaves both empty, so the same keys can be shown to be ignored.
  Extra extra;
  // Copied to pc.MousePresent. A script may still move the pointer when this is false;
  // PointerIgnoredWithoutMouse relies on that.
  bool mouse;
  const char* initial;
  // How much fits also depends on the initial value. With 25, an empty field takes 25 letters,
  // while "AB" stops at 24 and keeps one cell free. A value already over the limit is not cut:
  // "ABCDEFG" with 5 refuses x, loses two letters to backspace, then takes Q and ends six long.
  int maxLength;
  LetterCase letterCase;
  // Runs before the editor starts, so it queues the whole input in advance. It has to include
  // something that ends the edit: an ending key, or a pointer move the hover test accepts.
  std::function<void(ScriptedHost&)> script;
  // expected
  const char* value;
  // The scan code of the ending key, not its character: character 13 gives kScanEnter or 50
  // depending on the scan code sent with it. An edit ended by the hover test gives 0.
  int key;              // what the editor returns
  bool hovered;         // the hover test moved the focus
  bool parked;          // pointer at row 25, column 40
  // A trailing blank is part of the check: "X " also demands an empty cell after the X. Page key
  // rows must not use nullptr, because Rule measures this text to find the expected cursor column.
  const char* shown;    // screen text from the field's first cell, or nullptr
};

constexpr LetterCase kUpper = LetterCase::Upper, kAsTyped = LetterCase::AsTyped;

// Sends character 13 together with Enter's own scan code. The pair matters:
// CtrlMEndsWithoutThePointer sends 13 with scan code 50, which ends the edit but leaves the
// pointer where it was. The signature matches EditCase::script, so some rows pass this function
// directly.
void Enter(ScriptedHost& h) { h.Key(13, kScanEnter); }

const EditCase kCases[] = {
    {"EmptyValueTakesMaxLengthCharacters", kNone, false, "", 25, kUpper,
     [](ScriptedHost& h) { h.Type("abcdefghijklmnopqrstuvwxyz"); Enter(h); },
     "ABCDEFGHIJKLMNOPQRSTUVWXY", kScanEnter, false, false, "ABCDEFGHIJKLMNOPQRSTUVWXY "},
    {"ShorterValueLeavesLastCellFree", kNone, false, "AB", 25, kUpper,
     [](ScriptedHost& h) { h.Type("cdefghijklmnopqrstuvwxyz"); Enter(h); },
     "ABCDEFGHIJKLMNOPQRSTUVWX", kScanEnter, false, false, "ABCDEFGHIJKLMNOPQRSTUVWX "},
    {"FullValueTakesNothingUntilErased", kNone, false, "ABCDE", 5, kUpper,
     [](ScriptedHost& h) { h.Type("x\bz"); Enter(h); },
     "ABCDZ", kScanEnter, false, false, "ABCDZ"},
    {"LongerValueShownWholeAndErasedFromItsEnd", kNone, false, "ABCDEFG", 5, kUpper,
     [](ScriptedHost& h) { h.Type("x\b\bq"); Enter(h); },
     "ABCDEQ", kScanEnter, false, false, "ABCDEQ "},
    {"BackspaceAtStartDoesNothing", kNone, false, "", 10, kUpper,
     [](ScriptedHost& h) { h.Type("\bx"); Enter(h); },
     "X", kScanEnter, false, false, "X "},
    {"BackspaceTwiceLeavesFirstCharacter", kNone, false, "ABC", 10, kUpper,
     [](ScriptedHost& h) { h.Type("\b\b"); Enter(h); },
     "A", kScanEnter, false, false, "A  "},
    {"LettersUpperCasedUnlessLowerCaseAllowed", kNone, false, "", 10, kUpper,
     [](ScriptedHost& h) { h.Type("ab{|}~"); Enter(h); },
     "AB{|}~", kScanEnter, false, false, "AB{|}~"},
    {"LowerCaseAllowedKeepsCase", kNone, false, "", 10, kAsTyped,
     [](ScriptedHost& h) { h.Type("ab{|}~"); Enter(h); },
     "ab{|}~", kScanEnter, false, false, "ab{|}~"},
    {"ControlAndHighCharactersIgnored", kNone, false, "", 10, kUpper,
     [](ScriptedHost& h) {
       // Covers a control character, 127, a byte above it, and keys that carry character 0. The
       // "a" typed last proves that the edit was still running and that nothing had been inserted
       // before it.
       h.Key(9, kScanTab).Key(127, 0).Key(0xE1, 0).Key(0, kScanHome).Key(0, kScanDelete).Key(0, kScanF1).Type("a");
       Enter(h);
     },
     "A", kScanEnter, false, false, "A "},
    {"PageUpEndsAtOnceWithThePaddingKept", kPageKeys, false, "AB", 10, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp); },
     "AB       ", kScanPgUp, false, false, "AB"},
    {"PageDownEndsAtOnceWithThePaddingKept", kPageKeys, false, "AB", 10, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanPgDn); },
     "AB       ", kScanPgDn, false, false, "AB"},
    {"PageKeysIgnoredUnlessGiven", kNone, false, "", 5, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanPgUp).Key(0, kScanPgDn); Enter(h); },
     "", kScanEnter, false, false, nullptr},
    {"PageKeysIgnoredBesideLeaveKeys", kLeaveKeys, false, "", 5, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanPgDn).Key(0, kScanPgUp); Enter(h); },
     "", kScanEnter, false, false, nullptr},
    {"EnterWithMouseParks", kNone, true, "X", 5, kUpper, Enter,
     "X", kScanEnter, false, true, nullptr},
    {"EnterWithMouseParksBesideLeaveKeys", kLeaveKeys, true, "X", 5, kUpper, Enter,
     "X", kScanEnter, false, true, nullptr},
    {"EnterWithoutMouseDoesNotPark", kPageKeys, false, "X", 5, kUpper, Enter,
     "X", kScanEnter, false, false, nullptr},
    {"CtrlMEndsWithoutThePointer", kPageKeys, true, "X", 5, kUpper,
     [](ScriptedHost& h) { h.Key(13, 50); },
     "X", 50, false, false, nullptr},
    {"UpEnds", kNone, false, "X", 5, kUpper, [](ScriptedHost& h) { h.Key(0, kScanUp); },
     "X", kScanUp, false, false, nullptr},
    {"DownEnds", kLeaveKeys, true, "X", 5, kUpper, [](ScriptedHost& h) { h.Key(0, kScanDown); },
     "X", kScanDown, false, false, nullptr},
    {"LeftRightIgnoredUnlessGiven", kPageKeys, false, "", 5, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanLeft).Key(0, kScanRight).Type("a"); Enter(h); },
     "A", kScanEnter, false, false, nullptr},
    {"LeftRightIgnoredWithoutExtraKeys", kNone, false, "", 5, kUpper,
     [](ScriptedHost& h) { h.Key(0, kScanLeft).Key(0, kScanRight).Type("a"); Enter(h); },
     "A", kScanEnter, false, false, nullptr},
    {"RightEndsAsALeaveKey", kLeaveKeys, false, "X", 5, kUpper, [](ScriptedHost& h) { h.Key(0, kScanRight); },
     "X", kScanRight, false, false, nullptr},
    {"LeftEndsAsALeaveKey", kLeaveKeys, false, "X", 5, kUpper, [](ScriptedHost& h) { h.Key(0, kScanLeft); },
     "X", kScanLeft, false, false, nullptr},
    {"HoverEndsAfterTyping", kPageKeys, true, "X", 5, kUpper,
     [](ScriptedHost& h) { h.Type("y").After(0.1).Mouse(kHoverRow, 30); },
     "XY", 0, true, false, nullptr},
    {"HoverEnds", kNone, true, "X", 5, kUpper,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30); },
     "X", 0, true, false, nullptr},
    {"HoverEndsBesideLeaveKeys", kLeaveKeys, true, "X", 5, kUpper,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30); },
     "X", 0, true, false, nullptr},
    {"PointerIgnoredWithoutMouse", kPageKeys, false, "X", 5, kUpper,
     [](ScriptedHost& h) { h.Mouse(kHoverRow, 30).After(0.5); Enter(h); },
     "X", kScanEnter, false, false, nullptr},
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditorTable : public ::testing::TestWithParam<EditCase> {};

// Sets up the console and options from the row, queues its script, runs one edit, then compares
// the value, returned key, pointer, screen text and cursor.
TEST_P(FieldEditorTable, Rule) {
  const EditCase& c = GetParam();
  ScriptedHost host;
  host.timeLimit = 60;
  Pc pc(host);
  pc.MousePresent = c.mouse;
  FieldEditOptions options;
  options.maxLength = c.maxLength;
  options.letterCase = c.letterCase;
  if (c.extra == kPageKeys) options.pageKeys = {kScanPgUp, kScanPgDn};
  if (c.extra == kLeaveKeys) options.leaveKeys = {kScanLeft, kScanRight};
  // A screen's hover test: the pointer on kHoverRow is over another field.
  bool hovered = false;
  // Answers true once. After that the focus counts as moved, so a pointer resting on the same row
  // is no longer news. The lambda holds references to pc and hovered, so both must outlive the
  // edit.
  options.hover = [&] {
    MouseState ms;
    ReadMousePosition(pc, ms);
    if (ms.row != kHoverRow || hovered) return false;
    hovered = true;
    return true;
  };
  // Starts the pointer away from both kHoverRow and the parking place at 25,40, so that finding it
  // at either one is the result of the script or the editor.
  MoveMouse(pc, 3, 3);
  c.script(host);

  // The editor is given no position: the field begins wherever the cursor stands.
  pc.con.Locate(kRow, kCol, 1);
  std::string value = c.initial;
  const int key = EditTextField(pc, options, value);

  EXPECT_EQ(value, c.value);
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(hovered, c.hovered);
  MouseState ms;
  ReadMousePosition(pc, ms);
  // Compared as a yes or no, so rows that expect no parking fail if the pointer does end up at
  // 25,40.
  EXPECT_EQ(ms.row == 25 && ms.col == 40, c.parked) << "pointer at " << ms.row << "," << ms.col;
  if (c.shown) {
    EXPECT_EQ(pc.con.Text(kRow, kCol, static_cast<int>(std::string(c.shown).size())), c.shown);
  }
  // A page key leaves the cursor in the field, while the other endings, hover included, move it to
  // the start of the next row.
  bool paging = c.key == kScanPgUp || c.key == kScanPgDn;
  if (paging) {
    // No line end: the cursor stays after what the field shows.
    EXPECT_EQ(pc.con.Row(), kRow);
    // For "AB" this is column 20 + 2 = 22, even though the returned value is padded with blanks to
    // nine characters.
    EXPECT_EQ(pc.con.Col(), kCol + static_cast<int>(std::string(c.shown).size()));
  } else {
    EXPECT_EQ(pc.con.Row(), kRow + 1);
    EXPECT_EQ(pc.con.Col(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, FieldEditorTable, ::testing::ValuesIn(kCases),
                         tarn::test::CaseName());

// Two page keys are queued and the editor may consume just one. Reading ahead would swallow a key
// meant for the screen that called it.
TEST(FieldEditor, APageKeyEndsTheEditBeforeTheNextKeyIsRead) {
  ScriptedHost host;
  host.timeLimit = 60;
  Pc pc(host);
  FieldEditOptions options;
  options.maxLength = 10;
  options.pageKeys = {kScanPgUp, kScanPgDn};
  host.Key(0, kScanPgDn).Key(0, kScanPgDn);
  std::string value = "AB";
  EXPECT_EQ(EditTextField(pc, options, value), kScanPgDn);
  EXPECT_TRUE(host.KeyWaiting());  // the second is the screen's
}

TEST(FieldEditor, TypedCharactersShowInTheEditColourAndValueRaw) {
  for (bool colour : {true, false}) {
    ScriptedHost host;
    host.timeLimit = 60;
    Pc pc(host);
    pc.ColorMode = colour;
    // A starting colour unlike either edit colour, so the attribute check below cannot pass on
    // cells that merely kept the current one.
    pc.con.SetColour(7, 0);
    host.Type("{x}").Key(13, kScanEnter);
    pc.con.Locate(kRow, kCol);
    std::string value = "*~";
    FieldEditOptions options;
    options.maxLength = 10;
    options.letterCase = LetterCase::AsTyped;
    EditTextField(pc, options, value);
    EXPECT_EQ(value, "*~{x}");
    EXPECT_EQ(pc.con.Text(kRow, kCol, 5), "*~{x}");  // nothing taken as a colour code
    uint8_t edit = colour ? MakeAttr(14, 4) : MakeAttr(15, 0);
    // The stored "*~" fills columns 20 and 21, so the three typed characters are in 22 to 24. Only
    // those are checked for the edit colour.
    for (int c = kCol + 2; c < kCol + 5; ++c) EXPECT_EQ(pc.con.At(kRow, c).attr, edit) << "colour " << colour;
  }
}

TEST(FieldEditor, ControlBytesInTheStoredValueShowAsGlyphsAndTypingLandsAfterThem) {
  // Form feed, backspace, tab, a screen clear, a cursor move and a C1 byte.
  const std::string stored = "a\fb\bc\td\x1b[2J\x1b[5;5H\x9b";
  ScriptedHost host;
  host.timeLimit = 60;
  Pc pc(host);
  // A marker outside the field: a screen clear obeyed instead of shown would wipe it.
  pc.con.Locate(1, 1);
  pc.con.Write("ART");
  host.Type("z").Key(13, kScanEnter);
  pc.con.Locate(kRow, kCol, 1);
  std::string value = stored;
  FieldEditOptions options;
  options.maxLength = 30;
  EditTextField(pc, options, value);
  EXPECT_EQ(pc.con.Text(1, 1, 3), "ART");  // nothing cleared
  EXPECT_EQ(pc.con.Text(kRow, kCol, static_cast<int>(stored.size()) + 1), stored + "Z");
  EXPECT_EQ(value, stored + "Z");
}

// Escape leaves by exception, not by a returned key, so code after the call does not run. The quit
// message must already be on the screen when ProgramExit arrives.
TEST(FieldEditor, EscapeQuitsWithoutTouchingTheValue) {
  ScriptedHost host;
  host.timeLimit = 60;
  Pc pc(host);
  host.Type("ab").Key(27, kScanEsc);
  std::string value = "Q";
  FieldEditOptions options;
  options.maxLength = 10;
  EXPECT_THROW(EditTextField(pc, options, value), ProgramExit);
  EXPECT_TRUE(pc.con.Find("  ESC Key Pressed - Quick Exit To DOS!  "));
}

// Here hover is left unset while a mouse is present, and the pointer goes to the row that ends the
// edit in the table. The editor has to manage without the test and go on reading keys.
TEST(FieldEditor, MouseWithoutHoverTestStillEdits) {
  ScriptedHost host;
  host.timeLimit = 60;
  Pc pc(host);
  pc.MousePresent = true;
  host.Mouse(kHoverRow, 30).Type("z").Key(0, kScanDown);
  std::string value;
  FieldEditOptions options;
  options.maxLength = 3;
  EXPECT_EQ(EditTextField(pc, options, value), kScanDown);
  EXPECT_EQ(value, "Z");
}

// HELLO fills columns 1 to 5 and leaves the cursor in 6. Erasing three blanks columns 5, 4 and 3
// and stops in 3. The cursor is hidden first so that the last check shows EraseLeft turning it on.
TEST(FieldEditor, EraseLeftBlanksCellsAndShowsTheCursor) {
  ScriptedHost host;
  Pc pc(host);
  pc.con.Locate(4, 1);
  pc.con.Write("HELLO");
  pc.con.SetCursorVisible(false);
  EraseLeft(pc, 3);
  EXPECT_EQ(pc.con.Text(4, 1, 5), "HE   ");
  EXPECT_EQ(pc.con.Col(), 3);
  EXPECT_TRUE(pc.con.CursorVisible());
}

}  // namespace
}  // namespace tarn
