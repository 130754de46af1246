#pragma once
// Screen wipe, status line on row 25 and the weekday.
#include <string>

namespace tarn {

struct Run;

constexpr double kWipeSeconds = 0.5;

// Fills all 2,000 cells (row 25 too) with blanks in `attr`, stripe by stripe
// from the middle of every eight-column band outward; cursor and colour stay.
void ScreenWipe(Run& run, int attr);

int GetWeekday(Run& run);  // 1 = Sunday ... 7 = Saturday
void ReadWeekdayName(Run& run);
void UpdateStatusLine(Run& run);
// The status-line clock: UpdateStatusLine once per second while it is on.
void StatusClockOn(Run& run);
void StatusClockOff(Run& run);

}  // namespace tarn
