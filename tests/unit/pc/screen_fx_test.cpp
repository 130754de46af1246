/*
 * Checks the striped screen clear and the status bar on row 25, both driven by the simulated clock
 * of a BareRun. The wipe advances that clock itself, so a hook on idle is what lets a test look at
 * it half-way. The bar is drawn either by a direct UpdateStatusLine or, once StatusClockOn has
 * been called, from inside PollInput, which the tests therefore call in loops until a given time.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "pc/input.h"
#include "pc/screen_fx.h"
#include "support/bare_run.h"

namespace tarn {
namespace {

using test::BareRun;

// Fills every cell, row 25 included, with a visible letter and colour, so a cell that the wipe
// misses cannot pass for a cleared one.
void FillScreen(Console& c) {
  for (int r = 1; r <= kRows; ++r)
    for (int col = 1; col <= kCols; ++col) c.SetCell(r, col, 'o', 0x1f);
}

TEST(ScreenWipe, ClearsAllCellsAndKeepsCursorAndColour) {
  BareRun s;
  FillScreen(s.run.pc.con);
  s.run.pc.con.Locate(7, 9, 1);
  s.run.pc.con.SetColour(14, 4);
  ScreenWipe(s.run.pc, 0);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(s.At(r, c), (Cell{' ', 0})) << r << "," << c;
  EXPECT_EQ(s.run.pc.con.Row(), 7);
  EXPECT_EQ(s.run.pc.con.Col(), 9);
  EXPECT_EQ(s.run.pc.con.Fg(), 14);
  EXPECT_NEAR(s.host.Now(), kWipeSeconds, 0.02);
}

TEST(ScreenWipe, StripesOpenFromTheMiddleOfEachBand) {
  // Half-way, offsets 4, 3, 5, 2 of every band are cleared (columns 5, 4, 6, 3
  // of the first band) and the other four still show the old content.
  BareRun s;
  FillScreen(s.run.pc.con);
  std::string row10, row25;
  s.host.onIdle = [&](ScriptedHost& h) {
    // Takes only the first snapshot at or after half-time; later idle calls find row10 filled and
    // leave it alone.
    if (row10.empty() && h.Now() >= kWipeSeconds / 2) {
      row10 = h.Screen().Text(10, 1, kCols);
      row25 = h.Screen().Text(25, 1, kCols);
    }
  };
  ScreenWipe(s.run.pc, 0);
  ASSERT_FALSE(row10.empty());
  // Offsets count from 0 within a band of 8, so clearing 2 to 5 leaves two letters on either side;
  // columns 73-80 are the last band.
  EXPECT_EQ(row10.substr(0, 8), "oo    oo");
  EXPECT_EQ(row10.substr(72, 8), "oo    oo");
  EXPECT_EQ(row25.substr(8, 8), "oo    oo");
}

TEST(StatusLine, BarOnRow25AndCursorBack) {
  BareRun s;  // the scripted calendar is Wednesday 3 March 1993, 14:05:09
  ReadWeekdayName(s.run.pc);
  EXPECT_EQ(s.run.pc.WeekdayName, "Wednesday");
  EXPECT_EQ(GetWeekday(s.run.pc), 4);
  s.run.pc.con.Locate(12, 34);
  UpdateStatusLine(s.run.pc);
  // The _cp literal turns ■ into a single byte, so padding to 80 bytes also means 80 screen
  // columns.
  std::string expect = std::string(" Wednesday 03-03-1993 ■ 14:05:09 ■ Tarnvik Door Manager"_cp);
  expect.resize(80, ' ');
  EXPECT_EQ(s.Row(25), expect);
  EXPECT_EQ(s.At(25, 80).attr, MakeAttr(0, 11));
  EXPECT_EQ(s.run.pc.con.Row(), 12);
  EXPECT_EQ(s.run.pc.con.Col(), 34);
  s.run.pc.ColorMode = 0;
  UpdateStatusLine(s.run.pc);
  EXPECT_EQ(s.At(25, 1).attr, MakeAttr(0, 15));
}

TEST(StatusLine, WeekdaysFromSundayToSaturday) {
  for (int wday = 0; wday < 7; ++wday) {
    BareRun s;
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 20 + wday;  // 20 December 2026 is a Sunday
    t.tm_hour = 12;
    t.tm_isdst = -1;
    s.host.SetLocalTime(t);
    EXPECT_EQ(GetWeekday(s.run.pc), wday + 1);
  }
}

TEST(StatusLine, WeekdayFollowsTheDatePastMidnight) {
  BareRun s;
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 20;  // Sunday 20 December 2026
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 58;
  t.tm_isdst = -1;
  s.host.SetLocalTime(t);
  ReadWeekdayName(s.run.pc);  // once, as the main menu does
  StatusClockOn(s.run.pc);
  while (s.host.Now() < 7.5) PollInput(s.run.pc);
  // 7.5 s after 23:59:58 is 00:00:05.5 on the next day; the name must change too, though
  // ReadWeekdayName ran only once.
  EXPECT_EQ(s.Row(25).substr(0, 37), std::string(" Monday 12-21-2026 ■ 00:00:05 ■ Tarnv"_cp));
}

TEST(StatusLine, ClockTicksOncePerSecondBetweenPollsOnlyWhileOn) {
  BareRun s;
  ReadWeekdayName(s.run.pc);
  StatusClockOn(s.run.pc);
  while (s.host.Now() < 2.5) PollInput(s.run.pc);
  EXPECT_NE(s.Row(25).find("14:05:11"), std::string::npos);
  StatusClockOff(s.run.pc);
  while (s.host.Now() < 5.5) PollInput(s.run.pc);
  EXPECT_NE(s.Row(25).find("14:05:11"), std::string::npos);  // kept the last bar
  // ClearText leaves row 25 alone, so the old bar survives it; ScreenWipe clears that row as well.
  s.run.pc.con.ClearText();
  EXPECT_NE(s.Row(25).find("Tarnvik"), std::string::npos);
  ScreenWipe(s.run.pc, 0);
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
}

// Switched on in the middle of a second, the clock's bar still changes as
// the calendar's second does, not a whole second after it was switched on.
TEST(StatusLine, BarChangesOnTheWallClocksSecond) {
  BareRun s;
  ReadWeekdayName(s.run.pc);
  while (s.host.Now() < 0.3) s.host.Idle();
  StatusClockOn(s.run.pc);
  std::vector<std::pair<double, std::string>> changes;
  while (s.host.Now() < 3.5) {
    PollInput(s.run.pc);
    std::string bar = s.Row(25);
    if (changes.empty() || changes.back().second != bar) changes.emplace_back(s.host.Now(), bar);
  }
  // The first bar and the changes at 1, 2 and 3 s make four by 3.5 s.
  ASSERT_EQ(changes.size(), 4u);
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_GE(changes[i].first, static_cast<double>(i)) << changes[i].second;
    EXPECT_LT(changes[i].first, static_cast<double>(i) + 0.05) << "late after the second began: " << changes[i].second;
  }
  EXPECT_NE(changes[1].second.find("14:05:10"), std::string::npos) << changes[1].second;
}

}  // namespace
}  // namespace tarn
