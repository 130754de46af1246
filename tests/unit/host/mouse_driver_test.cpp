// The terminal host's mouse driver: pixels, the logical pointer, buttons,
// press counts and the hide counter.
#include "host/mouse_driver.h"

#include <gtest/gtest.h>

#include "pc/input.h"
#include "pc/pc.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

MouseReport Press(int button) { return MouseReport{0, 0, button, false, false, false}; }
MouseReport Release(int button) { return MouseReport{0, 0, button, true, false, false}; }
MouseReport Move(int button = 3) { return MouseReport{0, 0, button, false, true, false}; }

TEST(MouseDriver, CellBecomesItsTopLeftPixelPlusThree) {
  MouseDriver m;
  m.Reset();
  int x, y;
  m.Report(Move(), 1, 1);
  m.Pixel(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
  m.Report(Move(), 25, 80);
  m.Pixel(&x, &y);
  EXPECT_EQ(x, 635);
  EXPECT_EQ(y, 195);
  EXPECT_EQ(m.Row(), 25);
  EXPECT_EQ(m.Col(), 80);
  m.Report(Move(), 40, 200);  // beyond the area: its edge
  EXPECT_EQ(m.Row(), 25);
  EXPECT_EQ(m.Col(), 80);
  m.Report(Move(), -3, 0);
  EXPECT_EQ(m.Row(), 1);
  EXPECT_EQ(m.Col(), 1);
}

TEST(MouseDriver, MovedPointerStaysUntilTheMouseReallyMoves) {
  MouseDriver m;
  m.Reset();
  m.Report(Move(), 10, 20);
  m.MoveTo(40 * 8 - 5, 25 * 8 - 5);  // the program parks it at row 25, column 40
  EXPECT_EQ(m.Row(), 25);
  EXPECT_EQ(m.Col(), 40);
  m.Report(Press(0), 10, 20);  // a click where the mouse still is
  m.Report(Release(0), 10, 20);
  EXPECT_EQ(m.Row(), 25);
  EXPECT_EQ(m.Col(), 40);
  m.Report(Move(), 10, 21);  // a real move
  EXPECT_EQ(m.Row(), 10);
  EXPECT_EQ(m.Col(), 21);
  m.MoveTo(5000, -7);
  int x, y;
  m.Pixel(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
}

TEST(MouseDriver, ButtonsAndPressCounts) {
  MouseDriver m;
  m.Reset();
  m.Report(Press(0), 1, 1);
  EXPECT_EQ(m.Buttons(), 1);
  m.Report(Press(2), 1, 1);  // terminal right button
  EXPECT_EQ(m.Buttons(), 3);
  m.Report(Press(1), 1, 1);  // middle
  EXPECT_EQ(m.Buttons(), 7);
  m.Report(Release(0), 1, 1);
  EXPECT_EQ(m.Buttons(), 6);
  m.Report(Press(0), 1, 1);
  m.Report(Release(0), 1, 1);  // a tap nobody looked at in between
  EXPECT_EQ(m.Buttons(), 7) << "the tap reads as down once";
  EXPECT_EQ(m.Presses(0), 2);  // left, since the last request
  EXPECT_EQ(m.Presses(0), 0);
  EXPECT_EQ(m.Presses(1), 1);  // right
  EXPECT_EQ(m.Presses(2), 1);  // middle
  m.Report(MouseReport{0, 0, 0, false, false, true}, 1, 1);  // wheel: no press
  EXPECT_EQ(m.Presses(0), 0);
  m.Report(Move(2), 3, 3);  // dragging with the right button held
  EXPECT_EQ(m.Buttons(), 6);
  m.Report(Move(3), 3, 4);  // nothing held any more: lost releases healed
  EXPECT_EQ(m.Buttons(), 0);
  m.Report(Press(0), 3, 4);
  m.Report(MouseReport{0, 0, 3, true, false, false}, 3, 4);  // X10 release
  EXPECT_EQ(m.Buttons(), 1) << "the tap reads as down once";
  EXPECT_EQ(m.Buttons(), 0);
  m.Report(Press(1), 3, 4);
  m.Reset();
  EXPECT_EQ(m.Presses(2), 0);
}

// However the press and release come (one report each, bunched into one
// read, or with the screen looking in between), the press is counted once and
// a screen that reads the held bits sees the button down exactly once.
TEST(MouseDriver, AClickIsSeenDownOnceHoweverItArrives) {
  struct Case {
    const char* name;
    bool lookBetween;  // Buttons() read between press and release
    bool x10Release;   // the release does not say which button
  };
  const Case cases[] = {{"seen while held", true, false},
                        {"tap in one read", false, false},
                        {"X10 tap in one read", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseDriver m;
    m.Reset();
    m.Report(Move(), 5, 5);
    m.Report(Press(0), 5, 5);
    int downs = 0;
    if (c.lookBetween && (m.Buttons() & 1)) ++downs;
    m.Report(c.x10Release ? MouseReport{0, 0, 3, false, false, false} : Release(0), 5, 5);
    for (int i = 0; i < 3; ++i)
      if (m.Buttons() & 1) ++downs;
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(m.Presses(0), 1);
  }
}

// A tap nobody reads in time (made in a text field, say) is let go, so it
// cannot act later where a screen does read the buttons.
TEST(MouseDriver, ATapNobodyReadsIsLetGo) {
  for (double readAfter : {0.2, 0.6}) {
    SCOPED_TRACE(readAfter);
    MouseDriver m;
    m.Reset();
    m.Report(Press(0), 5, 5);
    m.Report(Release(0), 5, 5);
    m.Tick(10.0);
    m.Tick(10.0 + readAfter);
    EXPECT_EQ(m.Buttons(), readAfter < MouseDriver::kTapSeconds ? 1 : 0);
    EXPECT_EQ(m.Presses(0), 1);  // counted either way
  }
}

// The scripted host plays the same driver: the program parks the pointer and
// the user clicks in the cell the mouse already was in. The pointer stays
// where the program put it, as on a terminal, and the click still counts.
TEST(MouseDriver, ScriptedClickInTheMouseCellKeepsAParkedPointer) {
  ScriptedHost host;
  tarn::Pc pc(host);
  host.Mouse(10, 20).When("parked").Click(10, 20).After(0.1).Click(11, 20);
  ASSERT_EQ(InitMouse(pc), 3);
  MouseState ms;
  for (int i = 0; i < 5; ++i) host.Idle();
  ReadMousePosition(pc, ms);
  EXPECT_EQ(ms.row, 10);
  EXPECT_EQ(ms.col, 20);
  MoveMouse(pc, 25, 40);
  pc.con.Write("parked");
  for (int i = 0; i < 3; ++i) host.Idle();
  ReadMousePosition(pc, ms);
  EXPECT_EQ(ms.row, 25);
  EXPECT_EQ(ms.col, 40);
  EXPECT_EQ(host.MousePresses(0), 1);
  EXPECT_FALSE(host.mouse.AtRealMouse());
  for (int i = 0; i < 20; ++i) host.Idle();  // the next click, one cell down
  ReadMousePosition(pc, ms);
  EXPECT_EQ(ms.row, 11);
  EXPECT_EQ(ms.col, 20);
  EXPECT_TRUE(host.mouse.AtRealMouse());
}

TEST(MouseDriver, HideCounterAsADriverKeepsIt) {
  MouseDriver m;
  m.Reset();
  EXPECT_FALSE(m.Visible());  // hidden after a reset
  m.Show();
  EXPECT_TRUE(m.Visible());
  m.Show();  // already visible: nothing changes
  m.Hide();
  EXPECT_FALSE(m.Visible());
  m.Hide();
  m.Show();
  EXPECT_FALSE(m.Visible());  // two hides need two shows
  m.Show();
  EXPECT_TRUE(m.Visible());
  m.Reset();
  EXPECT_FALSE(m.Visible());
  int x, y;
  m.Pixel(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
}

}  // namespace
}  // namespace tarn
