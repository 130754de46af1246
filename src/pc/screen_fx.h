#pragma once
// Screen wipe, status line on row 25 and the weekday.
#include <string>

namespace tarn {

struct Pc;

constexpr double kWipeSeconds = 0.5;

// Fills all 2,000 cells (row 25 too) with blanks in `attr`, stripe by stripe
// from the middle of every eight-column band outward; cursor and colour stay.
void ScreenWipe(Pc& pc, int attr);

int GetWeekday(Pc& pc);  // 1 = Sunday ... 7 = Saturday
void ReadWeekdayName(Pc& pc);
void UpdateStatusLine(Pc& pc);
// The status-line clock: UpdateStatusLine once per second while it is on.
void StatusClockOn(Pc& pc);
void StatusClockOff(Pc& pc);

}  // namespace tarn
