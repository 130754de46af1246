// The main menu on the scripted host: art, keys, hover, held buttons, both
// ways out, dispatch and the redraw after a screen, monochrome.
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console/cp437.h"
#include "host/keys.h"
#include "pc/input.h"
#include "render/render.h"
#include "screens/screen_table.h"
#include "session/session.h"
#include "support/probe_host.h"
#include "support/screen.h"
#include "support/scripted_host.h"
#include "support/table_case.h"

namespace tarn {
namespace {

using test::AttrRun;
using test::Dump;
using test::ProbeHost;

const uint8_t kHighlight = MakeAttr(15, 2);  // the highlighted label, white on green

// The highlighted MenuItem as the screen shows it (colour mode), 0 if none.
int Highlighted(const Console& con) {
  // The item numbers are odd: row 6 gives 1, row 8 gives 3 and row 14 gives 9. A second
  // highlighted place turns the result into -1, so two highlights at once cannot pass for one.
  int found = 0;
  for (int row = 6; row <= 14; row += 2)
    if (con.At(row, 18).attr == kHighlight) found = found ? -1 : row - 5;
  // Done has no green label. Its left cell changes from a space to a full block in blinking white
  // on red, so both the character and the attribute are tested; at rest the art has a plain space
  // there.
  if (con.At(16, 38).ch == 219 && con.At(16, 38).attr == MakeAttr(31, 4)) found = found ? -1 : kMenuDone;
  return found;
}

// One run of the menu. A test first queues its keys and pointer moves on the host, then calls Play
// and reads what was recorded. The host must stay declared before the session, whose initializer
// takes it.
struct MenuSession {
  ProbeHost host;
  tarn::Session run{host};
  std::vector<int> opened;      // MenuItem of every screen run
  std::vector<int> highlights;  // every highlight the screen showed, in order
  std::function<void()> watch;  // more to look at after every idle step
  bool thankYouSeen = false;
  // Starts as true so that a test expecting a stopped clock also fails when the closing message
  // was never seen.
  bool clockOnDuringThankYou = true;
  uint8_t doneCellDuringThankYou = 0;  // (16, 38): blue once the button is pressed

  explicit MenuSession(int mouseButtons = 3, int colour = 1) {
    host.mouseButtons = mouseButtons;
    // Virtual seconds. The limit stops a menu that waits for input its script never gives; Play
    // catches only ProgramExit, so running into the limit fails the test.
    host.timeLimit = 600;
    // Skips the welcome screen, which would otherwise wait for a key before the menu. The welcome
    // test sets this back to 0.
    run.TitleOff = 1;
    run.pc.ColorMode = colour;
    run.config.ProgramDir = "C:\\";
    run.config.ConfigPath = "C:\\TARNVIK.INI";
  }
  // Runs the menu until it ends the program; returns the exit status.
  int Play(std::function<void(tarn::Session&, int)> screen = {}) {
    // The screen has to be sampled while the menu runs, because the closing wipe leaves nothing to
    // look at once Play is done.
    host.probe = [this] {
      int h = Highlighted(run.pc.con);
      // Nothing highlighted (0) and two highlights (-1) are passed over, and a repeat of the last
      // value is dropped. The list therefore holds changes: 5 under the pointer, then 1 after a
      // redraw, is stored as 5, 1.
      if (h > 0 && (highlights.empty() || highlights.back() != h)) highlights.push_back(h);
      if (watch) watch();
      // The closing message is sampled at the first idle step that shows it, while the Done button
      // still has the look it was left with. Later steps must not overwrite these values, since
      // the wipe follows.
      if (!thankYouSeen && run.pc.con.Text(18, 18, 46) == "          Thank You For Using Tarnvik!        ") {
        thankYouSeen = true;
        clockOnDuringThankYou = run.pc.statusClockOn;
        doneCellDuringThankYou = run.pc.con.At(16, 38).attr;
        EXPECT_TRUE(AttrRun(run.pc.con, 18, 18, 46, run.pc.ColorMode ? MakeAttr(14, 4) : MakeAttr(15, 0)));
      }
    };
    try {
      RunMainMenu(run, [&](tarn::Session& r, int item) {
        // Recorded before the callback runs, so an item counts as opened even when the callback
        // ends early.
        opened.push_back(item);
        if (screen) screen(r, item);
      });
    } catch (const ProgramExit& e) {
      return e.status;
    }
    // The menu is expected to end by throwing ProgramExit. Coming back normally is a failure in
    // itself, and -1 keeps it apart from the exit status 0 that tests compare with.
    ADD_FAILURE() << "the menu returned";
    return -1;
  }
};

TEST(MainMenuArt, ColourArtFillsRowsOneToTwentyFourWithoutScrolling) {
  ScriptedHost host;
  tarn::Session run(host);
  run.pc.con.Locate(25, 1);
  // A marker on the status row. If drawing the art scrolled the screen, these letters would move
  // up from row 25 and the check below would miss them.
  run.pc.con.Write("STATUS");
  std::string_view art = ArtData("mainmenu");
  ASSERT_FALSE(art.empty());
  EXPECT_EQ(art.find('\r'), std::string_view::npos);
  EXPECT_EQ(art.find('\n'), std::string_view::npos);
  RenderAt(run.pc, 1, 1, art);
  const Console& c = run.pc.con;
  // The art ends in the last cell of row 24 and the cursor has to rest there. A wrap to the next
  // line would put it on the status row.
  EXPECT_EQ(c.Row(), 24);
  EXPECT_EQ(c.Col(), 80);
  EXPECT_EQ(c.Text(25, 1, 6), "STATUS") << Dump(c);
  // Single cells as row, column, character, foreground and background. For example, the bar text
  // starts at column 18 with a blank, so the M of MOUSE is its sixth character and falls on column
  // 23, bright white on cyan.
  struct Probe {
    int row, col;
    uint8_t ch;
    int fg, bg;
  } probes[] = {
      {1, 1, 176, 6, 0},    {1, 80, 176, 6, 0},   {24, 80, 176, 6, 0},  {22, 40, 176, 6, 0},
      {10, 2, 176, 6, 0},   {10, 80, 176, 6, 0},  {3, 78, 176, 6, 0},   {4, 78, 176, 8, 0},
      {20, 79, 176, 8, 0},  {21, 6, 176, 6, 0},   {21, 7, 176, 8, 0},   {21, 79, 176, 8, 0},
      {21, 80, 176, 6, 0},  {3, 6, ' ', 7, 1},    {19, 75, ' ', 7, 1},  {2, 4, ' ', 8, 7},
      {20, 77, ' ', 8, 7},  {10, 5, 222, 8, 7},   {10, 76, 221, 8, 7},  {4, 26, ' ', 1, 7},
      {4, 28, 'T', 1, 7},   {4, 56, ' ', 0, 0},   {5, 27, ' ', 0, 0},   {5, 56, ' ', 0, 0},
      {6, 17, ' ', 0, 7},   {6, 65, ' ', 0, 0},   {7, 18, ' ', 0, 0},   {15, 65, ' ', 0, 0},
      {16, 38, ' ', 15, 4}, {16, 40, 'D', 15, 4}, {16, 46, ' ', 0, 0},  {17, 40, ' ', 0, 0},
      {17, 39, ' ', 7, 1},  {18, 18, ' ', 0, 3},  {18, 19, 'U', 0, 3},  {18, 23, 'M', 15, 3},
      {18, 64, ' ', 0, 0},  {19, 19, ' ', 0, 0},  {19, 64, ' ', 0, 0},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(c.At(p.row, p.col).ch, p.ch) << p.row << "," << p.col;
    EXPECT_EQ(c.At(p.row, p.col).attr, MakeAttr(p.fg, p.bg)) << p.row << "," << p.col;
  }
  EXPECT_EQ(c.Text(4, 26, 30), "  Tarnvik Door Set Up System  ");
  // Labels stand on rows 6, 8, 10, 12 and 14. Each is 46 characters from column 18 to 63, while
  // its light face is 48 cells wide, with one extra cell on either side.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.Text(6 + 2 * i, 18, 46), MenuLabels[i]);
    EXPECT_TRUE(AttrRun(c, 6 + 2 * i, 17, 48, MakeAttr(0, 7)));
  }
  EXPECT_EQ(c.Text(16, 38, 8), "  Done  ");
  EXPECT_EQ(c.Text(18, 18, 46), " Use MOUSE or ARROW KEYS to Make a Selection  ");
  EXPECT_TRUE(AttrRun(c, 18, 23, 5, MakeAttr(15, 3)));   // MOUSE
  EXPECT_TRUE(AttrRun(c, 18, 32, 10, MakeAttr(15, 3)));  // ARROW KEYS
  EXPECT_TRUE(AttrRun(c, 18, 43, 21, MakeAttr(0, 3)));
}

TEST(MainMenuArt, MonochromeArtIsAFramedWindowFromRowTwo) {
  ScriptedHost host;
  tarn::Session run(host);
  run.pc.ColorMode = 0;
  RenderAt(run.pc, 1, 1, ArtData("mainmenu_mono"));
  const Console& c = run.pc.con;
  EXPECT_EQ(test::RowText(c, 1), std::string(80, ' '));
  // The cursor stops one column past the right edge of the frame at column 76, on the last row of
  // the window.
  EXPECT_EQ(c.Row(), 20);
  EXPECT_EQ(c.Col(), 77);
  for (int row = 2; row <= 20; ++row) {
    EXPECT_EQ(c.Text(row, 1, 4), "    ");
    EXPECT_NE(c.At(row, 5).ch, ' ') << row;
    EXPECT_NE(c.At(row, 76).ch, ' ') << row;
    EXPECT_EQ(c.At(row, 77).ch, ' ') << row;
  }
  EXPECT_EQ(c.At(3, 6).ch, 176);
  EXPECT_EQ(c.At(3, 6).attr, MakeAttr(15, 0));
  EXPECT_EQ(c.Text(4, 26, 30), "  Tarnvik Door Set Up System  ");
  EXPECT_TRUE(AttrRun(c, 4, 26, 30, MakeAttr(0, 15)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.Text(6 + 2 * i, 18, 46), MenuLabels[i]);
  EXPECT_EQ(c.Text(16, 38, 8), "  QUIT  ");
  EXPECT_EQ(c.Text(18, 17, 47), "  Use MOUSE or ARROW KEYS to Make a Selection  ");
  EXPECT_EQ(test::RowText(c, 21), std::string(80, ' '));
}

TEST(MainMenuArt, WithoutAMouseTheBarNamesOnlyTheArrowKeys) {
  for (int colour : {1, 0}) {
    ScriptedHost host;
    tarn::Session run(host);
    run.pc.ColorMode = colour;
    // Set straight on the session, since DrawMainMenu is called here without the start-up that
    // detects a mouse.
    run.pc.MousePresent = 0;
    DrawMainMenu(run);
    if (colour) {
      // Six blanks come before the text, so "Use " covers columns 24 to 27 and ARROW KEYS starts
      // at 28; the two attribute checks below follow from that.
      EXPECT_EQ(run.pc.con.Text(18, 18, 46), "      Use ARROW KEYS to Make a Selection      ");
      EXPECT_TRUE(AttrRun(run.pc.con, 18, 24, 4, MakeAttr(0, 3)));
      EXPECT_TRUE(AttrRun(run.pc.con, 18, 28, 10, MakeAttr(15, 3)));
      EXPECT_EQ(run.pc.con.At(1, 1).ch, 176);  // the art is still all there
    } else {
      EXPECT_EQ(run.pc.con.Text(18, 17, 47), "       Use ARROW KEYS to Make a Selection      ");
    }
    // Drawing again with a mouse must bring the longer text back, which shows that the shorter bar
    // is chosen at each draw and does not stick.
    run.pc.MousePresent = 1;
    DrawMainMenu(run);
    EXPECT_TRUE(run.pc.con.Find("Use MOUSE or ARROW KEYS to Make a Selection")) << colour;
  }
}

// --- keys ------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  std::vector<PcKey> keys;  // then `choose`
  int opened;               // MenuItem opened, or 0 when the keys leave
  // Plain Enter unless a case names another key. The Ctrl-M case keeps ASCII 13 but carries scan
  // code 50, so the menu has to choose by the character.
  PcKey choose{13, kScanEnter};
};

// Arrow keys have no character: ASCII is 0 and the scan code alone tells them apart.
const PcKey kDown{0, kScanDown}, kUp{0, kScanUp};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class MainMenuKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MainMenuKeys, MoveTheHighlightAndChoose) {
  const KeyCase& k = GetParam();
  // No mouse, so a resting pointer cannot take the highlight back from the arrow keys.
  MenuSession s(0);
  s.host.When("Tarnvik Door Set Up System");
  for (const PcKey& key : k.keys) s.host.Key(key.ascii, key.scan);
  s.host.Key(k.choose.ascii, k.choose.scan);
  // Escape ends the menu that is drawn again after the opened screen. In the cases where the keys
  // already leave, this part of the script is not needed, so the test does not ask whether the
  // script was used up.
  s.host.When("Tarnvik Door Set Up System").After(1.5).Key(27, kScanEsc);
  EXPECT_EQ(s.Play(), 0);
  if (k.opened)
    EXPECT_EQ(s.opened, std::vector<int>{k.opened});
  else
    EXPECT_TRUE(s.opened.empty());
  EXPECT_TRUE(s.thankYouSeen);
}

// The ring runs 1, 3, 5, 7, 9, Done and back to 1. Up from the first entry lands on Done, a second
// Up on 9, and Down from Done on 1. The cases with ignored keys must end where the remaining keys
// alone would lead.
INSTANTIATE_TEST_SUITE_P(
    Table, MainMenuKeys,
    ::testing::Values(KeyCase{"EnterOpensFirstEntry", {}, 1}, KeyCase{"DownOpensSecond", {kDown}, 3},
                      KeyCase{"DownFourTimesOpensFifth", {kDown, kDown, kDown, kDown}, 9},
                      KeyCase{"UpFromFirstIsDone", {kUp}, 0},
                      KeyCase{"DownFromDoneIsFirst", {kUp, kDown}, 1},
                      KeyCase{"UpUpIsFifth", {kUp, kUp}, 9},
                      KeyCase{"SpaceDoesNothing", {PcKey{' ', kScanSpace}, kDown}, 3},
                      KeyCase{"OtherKeysDoNothing", {PcKey{'x', 45}, PcKey{0, kScanLeft}, PcKey{9, kScanTab}}, 1},
                      KeyCase{"CtrlMChoosesLikeEnter", {kDown}, 3, PcKey{13, 50}}),
    tarn::test::CaseName());

TEST(MainMenu, DKeyAndEscapeLeaveThroughTheExitSequenceFromAnyEntry) {
  for (PcKey quit : {PcKey{'d', kScanD}, PcKey{'D', kScanD}, PcKey{27, kScanEsc}}) {
    MenuSession s(3);
    // Two Downs put the highlight on the third entry, so the quit key has to work away from Done.
    // The button must still show its blue pressed look afterwards.
    s.host.When("Tarnvik Door Set Up System").Key(0, kScanDown).Key(0, kScanDown).Key(quit.ascii, quit.scan);
    EXPECT_EQ(s.Play(), 0);
    EXPECT_TRUE(s.opened.empty());
    EXPECT_TRUE(s.thankYouSeen) << "key " << int(quit.ascii);
    EXPECT_FALSE(s.clockOnDuringThankYou);
    EXPECT_EQ(s.doneCellDuringThankYou, MakeAttr(9, 9));
    EXPECT_FALSE(s.run.pc.con.Find("Quick Exit"));
    // Wiped and cleared: nothing left on screen, row 25 included.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(test::RowText(s.run.pc.con, row), std::string(80, ' ')) << row;
    // Attribute 0 is black on black, so this also catches a status line whose text was blanked but
    // whose colours stayed.
    EXPECT_TRUE(AttrRun(s.run.pc.con, 25, 1, 80, 0));
    EXPECT_EQ(s.run.pc.con.Row(), 1);
    EXPECT_EQ(s.run.pc.con.Col(), 1);
  }
}

TEST(MainMenu, TheThankYouPauseEndsAfterThreeSecondsOrAtAKey) {
  MenuSession waits(0);
  waits.host.When("Tarnvik Door Set Up System").Key(27, kScanEsc);
  waits.Play();
  double end = waits.host.Now();
  MenuSession hurried(0);
  hurried.host.When("Tarnvik Door Set Up System").Key(27, kScanEsc);
  hurried.host.When("Thank You For Using Tarnvik!").Key('x', 45);
  hurried.Play();
  // Done button's one-second press, the three-second pause, the wipes.
  EXPECT_GT(end, 3.9);
  // The two runs are compared with each other, so the time taken by the press and the wipes
  // cancels out. What remains is the skipped pause of three seconds, with half a second to spare.
  EXPECT_LT(hurried.host.Now(), end - 2.5);
}

// --- mouse -----------------------------------------------------------------------

TEST(MainMenu, RestingThePointerHighlightsWithoutAClick) {
  MenuSession s(3);
  s.host.When("Tarnvik Door Set Up System").Mouse(10, 40).After(0.2).Mouse(2, 2).After(0.2).Button(1);
  s.host.After(0.05).Button(0);
  s.host.When("Tarnvik Door Set Up System").After(0.2).Key(27, kScanEsc);
  s.Play();
  // A click anywhere opens what the pointer highlighted, even off the entries.
  // The pointer resting on entry 5 as the menu shows has the highlight before
  // the first wait; the menu drawn again afterwards starts at entry 1.
  EXPECT_EQ(s.opened, std::vector<int>{5});
  // Must be an ASSERT: the two lines after it index the list.
  ASSERT_GE(s.highlights.size(), 2u);
  EXPECT_EQ(s.highlights[0], 5);
  EXPECT_EQ(s.highlights[1], 1);
}

struct HoverCase {
  const char* name;
  std::function<void(ScriptedHost&)> script;  // after the menu shows; then Enter
  int opened;
};

// Test lines name the case, not the bytes of the struct.
void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }

class MainMenuHover : public ::testing::TestWithParam<HoverCase> {};

TEST_P(MainMenuHover, Highlight) {
  const HoverCase& h = GetParam();
  MenuSession s(3);
  s.host.When("Tarnvik Door Set Up System");
  h.script(s.host);
  // The short wait lets the menu see the pointer before Enter arrives; otherwise Enter could
  // choose the entry highlighted before the move.
  s.host.After(0.2).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(1.5).Key(27, kScanEsc);
  s.Play();
  EXPECT_EQ(s.opened, h.opened ? std::vector<int>{h.opened} : std::vector<int>{});
}

// Hover reaches from column 18 to 63 of an entry row. At (12, 18) the item is 12 - 5 = 7, while
// (8, 17) misses and leaves 1. With the pointer still on row 10, Down is taken back to 5; once the
// pointer has moved to column 64, Down from 5 keeps 7.
INSTANTIATE_TEST_SUITE_P(
    Table, MainMenuHover,
    ::testing::Values(
        HoverCase{"EachEntryRow", [](ScriptedHost& h) { h.Mouse(12, 18); }, 7},
        HoverCase{"LastHoverColumn", [](ScriptedHost& h) { h.Mouse(14, 63); }, 9},
        HoverCase{"DoneButton", [](ScriptedHost& h) { h.Mouse(16, 45); }, 0},
        HoverCase{"Column64IsOutside", [](ScriptedHost& h) { h.Mouse(10, 63).After(0.2).Mouse(10, 64).After(0.2).Mouse(6, 64); }, 5},
        HoverCase{"Column17IsOutside", [](ScriptedHost& h) { h.Mouse(8, 17); }, 1},
        HoverCase{"ShadowRowIsOutside", [](ScriptedHost& h) { h.Mouse(7, 40); }, 1},
        HoverCase{"ArrowUndoneWhileResting", [](ScriptedHost& h) { h.Mouse(10, 40).After(0.2).Key(0, kScanDown); }, 5},
        HoverCase{"ArrowKeptOffTheEntries", [](ScriptedHost& h) { h.Mouse(10, 40).After(0.2).Mouse(10, 64).After(0.2).Key(0, kScanDown); }, 7}),
    tarn::test::CaseName());

TEST(MainMenu, AnyHeldButtonChoosesTheHighlightedEntry) {
  // One bit for each button, so the three values are three different buttons held alone.
  for (int bits : {1, 2, 4}) {
    MenuSession s(3);
    s.host.When("Tarnvik Door Set Up System").Key(0, kScanDown).After(0.2).Button(bits).After(0.05).Button(0);
    s.host.When("Tarnvik Door Set Up System").After(0.2).Key(27, kScanEsc);
    s.Play();
    EXPECT_EQ(s.opened, std::vector<int>{3}) << "buttons " << bits;
  }
  // A button on the Done button leaves.
  MenuSession s(3);
  s.host.When("Tarnvik Door Set Up System").Click(16, 40);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_TRUE(s.opened.empty());
  EXPECT_TRUE(s.thankYouSeen);
}

TEST(MainMenu, ButtonsMeanNothingWithoutAMouse) {
  MenuSession s(0);
  // Row 12 is entry 7. Had the pointer or the button counted, 7 would be opened; the keys alone
  // give 3.
  s.host.When("Tarnvik Door Set Up System").Mouse(12, 40).Button(1).After(0.3).Key(0, kScanDown).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(0.2).Key(27, kScanEsc);
  s.Play();
  EXPECT_EQ(s.opened, std::vector<int>{3});
  EXPECT_EQ(s.run.pc.MousePresent, 0);
}

// --- dispatch and redraw -------------------------------------------------------------

TEST(MainMenu, DispatchPressesTheEntryStopsTheClockAndRedrawsWithTheFirstEntry) {
  MenuSession s(3);
  // Each return to the menu starts at entry 1 again, so the key counts are not cumulative: two
  // Downs open 5, three open 7, none opens 1 and one opens 3.
  s.host.When("Tarnvik Door Set Up System").After(1.5).Key(0, kScanDown).Key(0, kScanDown).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(0.5).Key(0, kScanDown).Key(0, kScanDown).Key(0, kScanDown).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(0.5).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(0.5).Key(0, kScanDown).Key(13, kScanEnter);
  s.host.When("Tarnvik Door Set Up System").After(0.5).Key(27, kScanEsc);
  std::vector<int> highlightedAfter;
  s.Play([&](tarn::Session& r, int item) {
    const Console& c = r.pc.con;
    EXPECT_FALSE(r.pc.statusClockOn);
    if (item == 3) {
      // The door settings open on a wiped screen.
      for (int row = 1; row <= 25; ++row) EXPECT_TRUE(AttrRun(c, row, 1, 80, 0)) << row;
    } else {
      // The pressed look: a blue cell, the label on green, a blue row below.
      int row = item + 5;
      EXPECT_EQ(c.At(row, 17).attr, MakeAttr(9, 9));
      // The label begins at column 19 here and at 18 at rest: the pressed entry is shifted one
      // column to the right, and so are its green cells. Item 5 is on row 10 and uses label (5 -
      // 1) / 2 = 2.
      EXPECT_EQ(c.Text(row, 19, 46), MenuLabels[(item - 1) / 2]);
      EXPECT_TRUE(AttrRun(c, row, 18, 48, MakeAttr(15, 10)));
      EXPECT_TRUE(AttrRun(c, row + 1, 17, 49, MakeAttr(9, 9)));
      // The status line keeps its last time while a screen is open.
      std::string bar = c.Text(25, 1, 80);
      EXPECT_NE(bar.find("Tarnvik Door Manager"), std::string::npos);
      r.pc.con.ClearText();  // as a screen would
      // Three virtual seconds would change the time on the bar if the clock were still running, so
      // an equal bar proves that it stands still.
      Pause(r.pc, 3);
      EXPECT_EQ(c.Text(25, 1, 80), bar);
    }
  });
  EXPECT_EQ(s.opened, (std::vector<int>{5, 7, 1, 3}));
}

TEST(MainMenu, StatusLineTicksOncePerSecondWhileTheMenuIsShown) {
  MenuSession s(0);
  std::vector<std::string> bars;
  // Collects each new text of the status line. In 2.5 seconds the first text and two ticks give at
  // least three.
  s.watch = [&] {
    std::string bar = s.run.pc.con.Text(25, 1, 80);
    if (bar.find("Tarnvik Door Manager") != std::string::npos && (bars.empty() || bars.back() != bar))
      bars.push_back(bar);
  };
  s.host.When("Tarnvik Door Set Up System").After(2.5).Key(27, kScanEsc);
  EXPECT_EQ(s.Play(), 0);
  ASSERT_GE(bars.size(), 3u);
  EXPECT_NE(bars[0].find(" Wednesday 03-03-1993"), std::string::npos) << bars[0];
  EXPECT_EQ(s.run.pc.con.At(25, 1).attr, 0);  // gone with the final wipe
}

TEST(MainMenu, MonochromeMenuHasQuitAndNoPressedLooks) {
  MenuSession s(3, 0);
  s.host.When("  QUIT  ").Key(0, kScanDown).Key(0, kScanDown).Key(13, kScanEnter);
  s.host.When("  QUIT  ").After(0.5).Key(27, kScanEsc);
  std::string chosen, below;  // the chosen entry (row 10) and the row below it
  uint8_t entryAttr = 0, otherAttr = 0, markerAttr = 0;
  s.Play([&](tarn::Session& r, int) {
    // Read while the chosen screen is open, because the menu is drawn afresh when the callback
    // returns. The 48 columns hold one marker, the 46-character label and another marker.
    chosen = r.pc.con.Text(10, 17, 48);
    below = r.pc.con.Text(11, 17, 49);
    entryAttr = r.pc.con.At(10, 30).attr;
    otherAttr = r.pc.con.At(6, 30).attr;
    markerAttr = r.pc.con.At(10, 17).attr;
  });
  EXPECT_EQ(s.opened, std::vector<int>{5});
  EXPECT_TRUE(s.thankYouSeen);
  EXPECT_EQ(s.doneCellDuringThankYou, MakeAttr(15, 0));  // no pressed button in monochrome
  // The entry stays as highlighted: marker, label, marker, in normal video.
  EXPECT_EQ(chosen, std::string("█"_cp) + std::string(MenuLabels[2]) + std::string("█"_cp));
  EXPECT_EQ(entryAttr, MakeAttr(15, 0));
  EXPECT_EQ(markerAttr, MakeAttr(15, 0));
  EXPECT_EQ(otherAttr, MakeAttr(0, 15));
  EXPECT_EQ(below.find(' '), std::string::npos);  // no blue shadow row: the art's shading stays
}

TEST(MainMenu, RunStartReadsTheConfigurationAndDetectsTheMouse) {
  for (int buttons : {3, 0}) {
    MenuSession s(buttons);
    s.host.When("Tarnvik Door Set Up System").Key(27, kScanEsc);
    // RunMainMenu does this set-up itself; the test does not go through StartUp.
    s.Play();
    EXPECT_EQ(s.run.pc.MousePresent, buttons ? 1 : 0);
    EXPECT_EQ(s.run.pc.WeekdayName, "Wednesday");
    EXPECT_TRUE(s.run.sound.tones.Background());
    // No configuration yet: the default file and the first-run marker.
    EXPECT_TRUE(s.host.FileExists("TARNVIK.INI"));
    EXPECT_TRUE(s.host.FileExists("TARNVIK.KEY"));
  }
}

TEST(MainMenu, WelcomeRunsFirstUnlessTitleOffAndRow19IsBlankedAfterIt) {
  for (int titleOff : {0, 1}) {
    MenuSession s(3);
    s.run.TitleOff = titleOff;
    bool welcomed = false, blanked = false, menuSeen = false;
    s.watch = [&] {
      if (s.run.pc.con.Find("TARNVIK DOOR SYSTEM!")) welcomed = true;
      // The first idle step of the menu's wipe still shows row 19 as left.
      if (!menuSeen && s.run.pc.statusClockOn) {
        menuSeen = true;
        blanked = AttrRun(s.run.pc.con, 19, 1, 4, MakeAttr(15, 0)) && s.run.pc.con.Text(19, 1, 4) == "    ";
      }
    };
    // The welcome screen waits for a key. Without a welcome this step would wait for a text that
    // never comes and hold up the Escape after it.
    if (titleOff == 0) s.host.When("TARNVIK DOOR SYSTEM!").After(0.5).Key('x', 45);
    s.host.When("Tarnvik Door Set Up System").Key(27, kScanEsc);
    s.Play();
    EXPECT_EQ(welcomed, titleOff == 0);
    EXPECT_EQ(blanked, titleOff == 0);
    EXPECT_TRUE(menuSeen);
  }
}

TEST(MainMenu, StartUpEntersTheMenuWhenNoDoorIsPicked) {
  MenuSession s(0);
  s.host.env["TARNVIK"] = "C:\\TARNVIK\\TARNVIK.INI";
  // An empty door list and an existing key file: StartUp finds no door to run and no first run to
  // handle, and so has only the menu to go to.
  s.host.WriteFile("TARNVIK/TARNVIK.DAT", "");
  s.host.WriteFile("TARNVIK/TARNVIK.KEY", "01-01-1993\r\n");
  s.run.CommandLine = "title off";
  s.host.When("Tarnvik Door Set Up System").Key(27, kScanEsc);
  int status = -1;
  // StartUp is called directly, so the probe of Play is not installed and the recorded fields stay
  // at their initial values. The exit status and the used-up script are the evidence here.
  try {
    StartUp(s.run);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(s.host.ScriptDone());  // the menu took the Escape
  EXPECT_TRUE(s.host.FileExists("TARNVIK/TARNVIK.INI"));
}

TEST(MainMenu, ScreenTableOpensHelpAndNothingForUnknownItems) {
  // Entries have odd numbers up to 9. Other numbers give a null pointer, which a caller has to
  // check before the call.
  EXPECT_NE(ScreenFor(9), nullptr);
  EXPECT_EQ(ScreenFor(11), nullptr);
  EXPECT_EQ(ScreenFor(0), nullptr);
  EXPECT_EQ(ScreenFor(2), nullptr);
}

}  // namespace
}  // namespace tarn
