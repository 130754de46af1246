/*
 * Runs the in-place line editor against scripted keys and checks the text, result, beeps, cursor
 * and screen cells it leaves. An edit runs to its end inside one call, so a test queues its keys
 * and places the cursor first, then calls Edit and looks at what remains. The field starts at the
 * cursor's cell, and the same cell is where the shown text is read back. A table covers the rules
 * for single keys on a fresh machine per row; the tests after it cover refusals, cursor shapes,
 * neighbouring rows and control bytes. The overwrite flag is the state that carries over from one
 * edit to the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "edit/line_editor.h"
#include "host/keys.h"
#include "pc/pc.h"
#include "sound/tone_queue.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

// Notes the cursor shape each time a key is taken, to see the shape the user
// saw while typing.
class ShapeHost : public ScriptedHost {
 public:
  // One entry per key delivered, in order: shapes[n] is the cursor as it stood before key n took
  // effect.
  std::vector<CursorShape> shapes;
  std::optional<PcKey> ReadKey() override {
    auto k = ScriptedHost::ReadKey();
    // Sampled after the key is fetched but before the editor acts on it. A read that yields no key
    // adds nothing, so the size equals the number of keys taken.
    if (k) shapes.push_back(Screen().Shape());
    return k;
  }
};

// The line editor on a PC of its own, the overwrite mode kept between
// edits as the door pager keeps it.
struct LineEdit {
  // Machine and tone queue share the caller's host, so keys queued there reach the editor and its
  // beeps can be read from host.tones.
  explicit LineEdit(ScriptedHost& h) : pc(h), tones(h) {}
  Pc pc;
  ToneQueue tones;
  bool overwrite = false;
  // Changes text in place and passes on the editor's result: the trimmed length after Enter, or a
  // negative code after Escape or a refusal.
  int Edit(int maxLength, std::string& text, bool colourDisplay = true) {
    LineEditOptions options;
    options.maxLength = maxLength;
    options.colourDisplay = colourDisplay;
    // The editor gets the address, so an Insert key during the edit flips this object's flag and
    // the next Edit starts in that mode.
    options.overwrite = &overwrite;
    return EditLineInPlace(pc, tones, options, text);
  }
};

// Extended keys have an ascii of 0 and are told apart by scan code alone.
PcKey Ext(int scan) { return PcKey{0, static_cast<uint8_t>(scan)}; }
PcKey Chr(int ascii) { return PcKey{static_cast<uint8_t>(ascii), static_cast<uint8_t>(ScanCodeFor(static_cast<char>(ascii)))}; }
const PcKey kEnter{13, kScanEnter};
const PcKey kEscape{27, kScanEsc};
const PcKey kBackspace{8, kScanBackspace};
const PcKey kCtrlY{25, 21};
const PcKey kLeft = Ext(kScanLeft), kRight = Ext(kScanRight), kHome = Ext(kScanHome), kEnd = Ext(kScanEnd),
            kDel = Ext(kScanDelete), kIns = Ext(kScanInsert), kCtrlLeft = Ext(kScanCtrlLeft),
            kCtrlRight = Ext(kScanCtrlRight);

std::vector<PcKey> Typed(const std::string& s) {
  std::vector<PcKey> v;
  for (char c : s) v.push_back(Chr(c));
  return v;
}
// The left list is taken by value and extended, so neither operand changes in the caller.
std::vector<PcKey> operator+(std::vector<PcKey> a, const std::vector<PcKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The keys of a row must end with Enter or Escape, since these are what end an edit.
struct EditCase {
  const char* name;
  std::string text;
  int maxLength;
  int overwrite;  // OverwriteMode before the call: 0 insert, -1 overwrite
  std::vector<PcKey> keys;
  std::string wantText;
  int wantResult;
  // One beep per refused key; keys that do something stay silent.
  int wantBeeps;
  std::string wantShown;  // the row from column 6 afterwards, when given
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditorTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTable, KeyRule) {
  const EditCase& tc = GetParam();
  ScriptedHost host;
  LineEdit run(host);
  run.overwrite = tc.overwrite != 0;
  // The whole script is queued before Edit, which does not return until the edit is over.
  for (const PcKey& k : tc.keys) host.Key(k.ascii, k.scan);
  run.pc.con.SetColour(15, 0);
  run.pc.con.Locate(21, 6);
  std::string text = tc.text;
  int max = run.Edit(tc.maxLength, text);

  EXPECT_EQ(text, tc.wantText);
  EXPECT_EQ(max, tc.wantResult);
  int beeps = 0;
  // A beep is one 900 Hz tone lasting one timer tick. Checking each tone makes the count a count
  // of beeps and nothing else.
  for (const RecordedTone& t : host.tones) {
    EXPECT_DOUBLE_EQ(t.hz, 900);
    EXPECT_DOUBLE_EQ(t.seconds, 1 / kTicksPerSecond);
    ++beeps;
  }
  EXPECT_EQ(beeps, tc.wantBeeps);
  if (!tc.wantShown.empty()) {
    EXPECT_EQ(run.pc.con.Text(21, 6, static_cast<int>(tc.wantShown.size())), tc.wantShown);
  }
  // Catches an edit that ended before its last key, even when text and result happen to match.
  EXPECT_TRUE(host.ScriptDone()) << "keys left over";
}

// The cursor starts after the last character: with "abc", two Lefts put it on b and X gives
// "aXbc". Right at the end adds a blank while the limit allows, so "ab" with limit 4 takes two and
// beeps at the third. Enter and Escape trim trailing blanks but keep inner ones. In a full line an
// insert pushes the last character out ("abcd" becomes "aXbc"), while typing past the end beeps.
const EditCase kCases[] = {
    {"EnterKeepsTextAndGivesLength", "abc", 70, 0, {kEnter}, "abc", 3, 0, "abc "},
    {"LettersKeepTheirCase", "", 10, 0, Typed("AbC") + std::vector{kEnter}, "AbC", 3, 0, "AbC"},
    {"LeftAtStartBeeps", "", 10, 0, {kLeft, kEnter}, "", 0, 1, ""},
    {"LeftThenInsertTypes", "abc", 10, 0, {kLeft, kLeft, Chr('X'), kEnter}, "aXbc", 4, 0, "aXbc"},
    {"RightExtendsWithSpacesEnterTrims", "ab", 4, 0, {kRight, kRight, kRight, kEnter}, "ab", 2, 1, "ab  "},
    {"RightExtendedThenTyped", "ab", 10, 0, {kRight, Chr('c'), kEnter}, "ab c", 4, 0, "ab c"},
    {"EscapeTrimsAndGivesMinusOne", "ab", 10, 0, {kRight, kRight, Chr('c'), kRight, kEscape}, "ab  c", -1, 0, ""},
    {"CtrlLeftToStartOfWordBefore", "one two three", 20, 0, {kCtrlLeft, Chr('X'), kEnter}, "one two Xthree", 14, 0, ""},
    {"CtrlLeftTwice", "one two three", 20, 0, {kCtrlLeft, kCtrlLeft, Chr('X'), kEnter}, "one Xtwo three", 14, 0, ""},
    {"CtrlLeftOnFirstWordGoesToStart", "one two", 20, 0, {kCtrlLeft, kCtrlLeft, kCtrlLeft, Chr('X'), kEnter},
     "Xone two", 8, 0, ""},
    {"CtrlRightToNextWord", "one two three", 20, 0, {kHome, kCtrlRight, Chr('X'), kEnter}, "one Xtwo three", 14, 0, ""},
    {"CtrlRightOnLastWordGoesAfterIt", "one two", 20, 0, {kHome, kCtrlRight, kCtrlRight, Chr('X'), kEnter},
     "one twoX", 8, 0, ""},
    {"HomeThenType", "abc", 10, 0, {kHome, Chr('X'), kEnter}, "Xabc", 4, 0, "Xabc"},
    {"EndGoesAfterLastNonSpace", "ab", 10, 0, {kRight, kRight, kHome, kEnd, Chr('X'), kEnter}, "abX", 3, 0, ""},
    {"BackspaceAtEnd", "abc", 10, 0, {kBackspace, kEnter}, "ab", 2, 0, "ab  "},
    {"BackspaceInMiddle", "abc", 10, 0, {kLeft, kBackspace, kEnter}, "ac", 2, 0, "ac  "},
    {"BackspaceAtStartBeeps", "abc", 10, 0, {kHome, kBackspace, kEnter}, "abc", 3, 1, "abc"},
    {"DeleteUnderCursor", "abc", 10, 0, {kHome, kDel, kEnter}, "bc", 2, 0, "bc  "},
    {"DeleteAtEndBeeps", "abc", 10, 0, {kDel, kEnter}, "abc", 3, 1, ""},
    {"InsertIntoFullLineDropsLast", "abcd", 4, 0, {kHome, kRight, Chr('X'), kEnter}, "aXbc", 4, 0, "aXbc "},
    {"TypingPastFullLineBeeps", "abcd", 4, 0, {Chr('e'), kEnter}, "abcd", 4, 1, ""},
    {"OverwriteReplaces", "abcd", 10, -1, {kHome, Chr('X'), Chr('Y'), kEnter}, "XYcd", 4, 0, "XYcd"},
    {"OverwriteAtEndAppends", "ab", 10, -1, {Chr('c'), kEnter}, "abc", 3, 0, ""},
    {"InsertKeyTogglesToOverwrite", "abcd", 10, 0, {kIns, kHome, Chr('X'), kEnter}, "Xbcd", 4, 0, ""},
    {"CtrlYBlanksText", "hello", 10, 0, {kCtrlY, Chr('h'), Chr('i'), kEnter}, "hi", 2, 0, "hi    "},
    {"OtherKeysBeep", "a", 10, 0, {Ext(kScanF1), PcKey{9, kScanTab}, Ext(kScanPgUp), PcKey{200, 0}, kEnter}, "a", 1, 4, ""},
    {"ControlBytesShowAsGlyphs", std::string("a\x0c" "b", 3), 10, 0, {kEnter}, std::string("a\x0c" "b", 3), 3, 0,
     std::string("a\x0c" "b", 3)},
};

// GoogleTest wants generated names to be unique and made of letters, digits and underscores, so
// keep the row names in that form.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTable, ::testing::ValuesIn(kCases),
                         tarn::test::CaseName());

TEST(LineEditor, RefusalsChangeNothing) {
  struct Refusal {
    int col, maxLength;
    std::string text;
    int want;
  } cases[] = {
      {6, 74, "abc", kLineEditNoRoom},   // 6 + 74 reaches column 80
      {6, 73, "abc", 73},                // 79 still fits; ends with Enter below
      {6, 2, "abc", kLineEditTooLong},   // text longer than the limit
      {6, 0, "", kLineEditTooLong},      // a limit of 0
      {6, -1, "", kLineEditTooLong},
  };
  for (const Refusal& r : cases) {
    ScriptedHost host;
    LineEdit run(host);
    // A shape the editor does not use itself, so a refused call that set the cursor would be
    // noticed.
    run.pc.con.SetCursorShape(3, 4);
    run.pc.con.SetCursorVisible(false);
    // Enter is queued for all rows: it ends the accepted edit, and in the refused ones it must
    // still be waiting afterwards.
    host.Key(13, kScanEnter);
    run.pc.con.Locate(21, r.col);
    std::string text = r.text;
    int max = run.Edit(r.maxLength, text);
    // Refusal codes are negative. The 73 of the accepted row merely marks it as accepted; its
    // result is the text length, 3.
    if (r.want < 0) {
      EXPECT_EQ(max, r.want) << r.maxLength;
      EXPECT_EQ(text, r.text);
      EXPECT_EQ(run.pc.con.Text(21, 6, 3), "   ") << "nothing shown";
      EXPECT_EQ(run.pc.con.Shape(), (CursorShape{3, 4})) << "shape untouched";
      EXPECT_FALSE(host.ScriptDone()) << "no key read";
    } else {
      EXPECT_EQ(max, 3);
    }
  }
}

TEST(LineEditor, InsertKeyShapesAndModeOutlivesTheCall) {
  struct Display {
    bool colour;
    CursorShape insert, block;
  } displays[] = {{true, {6, 7}, {1, 7}}, {false, {12, 14}, {1, 14}}};
  for (const Display& d : displays) {
    ShapeHost host;
    LineEdit run(host);
    // Three keys give three shapes: before Insert, before x with overwrite already on, and before
    // Enter.
    host.Key(0, kScanInsert).Key('x', ScanCodeFor('x')).Key(13, kScanEnter);
    run.pc.con.Locate(21, 6);
    std::string text;
    int max = run.Edit(10, text, d.colour);
    ASSERT_EQ(host.shapes.size(), 3u);
    EXPECT_EQ(host.shapes[0], d.insert) << "starts in insert mode";
    EXPECT_EQ(host.shapes[1], d.block) << "Insert turned the block cursor on";
    EXPECT_TRUE(run.overwrite);
    // The shape goes back to insert on leaving although the mode stays overwrite; the next call
    // has to set the block again from the flag.
    EXPECT_EQ(run.pc.con.Shape(), d.insert) << "leaves with the insert shape";
    EXPECT_TRUE(run.pc.con.CursorVisible());

    // The next call starts in overwrite mode with the block cursor.
    host.shapes.clear();
    host.Key('Y', ScanCodeFor('Y')).Key(27, kScanEsc);
    run.pc.con.Locate(21, 6);
    text = "ab";
    run.pc.con.Locate(21, 6);
    max = run.Edit(10, text, d.colour);
    ASSERT_EQ(host.shapes.size(), 2u);
    EXPECT_EQ(host.shapes[0], d.block);
    // The cursor starts after "ab", where there is nothing to overwrite, so Y is appended.
    EXPECT_EQ(text, "abY");
    EXPECT_EQ(max, kLineEditEscape);
  }
}

TEST(LineEditor, CursorFollowsItsColumnAndWritesOnlyItsRow) {
  ScriptedHost host;
  LineEdit run(host);
  run.pc.con.Locate(20, 1);
  // Full rows above and below the field show up any write that strays from row 21.
  run.pc.con.Write(std::string(80, '#'));
  run.pc.con.Locate(22, 1);
  run.pc.con.Write(std::string(80, '#'));
  host.Key(0, kScanHome).Key(0, kScanRight).Key(13, kScanEnter);
  run.pc.con.Locate(21, 6);
  std::string text = "abc";
  EXPECT_EQ(run.Edit(70, text), 3);
  EXPECT_EQ(run.pc.con.Row(), 21);
  EXPECT_EQ(run.pc.con.Col(), 7);
  EXPECT_EQ(run.pc.con.Text(20, 1, 80), std::string(80, '#'));
  EXPECT_EQ(run.pc.con.Text(22, 1, 80), std::string(80, '#'));
}

TEST(LineEditor, ControlBytesInTheTextShowAsGlyphsAndEditsLandUnderTheCursor) {
  const std::string stored = "a\fb\bc\td\x1b[2J\x1b[5;5H\x9b";
  ScriptedHost host;
  LineEdit run(host);
  run.pc.con.Locate(1, 1);
  // Sits in the top left corner, where a clear or cursor move that was obeyed instead of drawn
  // would destroy it.
  run.pc.con.Write("ART");
  // Home, three to the right, then an insert: it goes before the backspace byte.
  host.Key(0, kScanHome).Key(0, kScanRight).Key(0, kScanRight).Key(0, kScanRight).Type("#").Key(13, kScanEnter);
  run.pc.con.Locate(10, 5);
  std::string text = stored;
  run.Edit(40, text);
  const std::string edited = "a\fb#\bc\td\x1b[2J\x1b[5;5H\x9b";
  EXPECT_EQ(text, edited);
  EXPECT_EQ(run.pc.con.Text(1, 1, 3), "ART");  // nothing cleared
  EXPECT_EQ(run.pc.con.Text(10, 5, static_cast<int>(edited.size())), edited);
  EXPECT_EQ(run.pc.con.Row(), 10);
  // Start column 5, plus three moves, plus one typed character.
  EXPECT_EQ(run.pc.con.Col(), 9);  // after the typed character, one cell per byte
}

}  // namespace
}  // namespace tarn
