// The terminal host's mouse driver: pixels, the logical pointer, buttons,
// press counts and the hide counter.
#include "term/term_mouse.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

MouseReport Press(int button) { return MouseReport{0, 0, button, false, false, false}; }
MouseReport Release(int button) { return MouseReport{0, 0, button, true, false, false}; }
MouseReport Move(int button = 3) { return MouseReport{0, 0, button, false, true, false}; }

TEST(TermMouse, CellBecomesItsTopLeftPixelPlusThree) {
  TermMouse m;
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

TEST(TermMouse, MovedPointerStaysUntilTheMouseReallyMoves) {
  TermMouse m;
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

TEST(TermMouse, ButtonsAndPressCounts) {
  TermMouse m;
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
  m.Report(Release(0), 1, 1);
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
  EXPECT_EQ(m.Buttons(), 0);
  m.Report(Press(1), 3, 4);
  m.Reset();
  EXPECT_EQ(m.Presses(2), 0);
}

TEST(TermMouse, HideCounterAsADriverKeepsIt) {
  TermMouse m;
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
