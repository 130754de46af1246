#include "pc/screen_fx.h"

#include <cstdio>

#include "app/run.h"
#include "console/colours.h"
#include "console/cp437.h"

namespace tarn {

void ScreenWipe(Run& run, int attr) {
  static constexpr int kOrder[8] = {4, 3, 5, 2, 6, 1, 7, 0};
  Host& host = run.host;
  double start = host.Now();
  for (int pass = 0; pass < 8; ++pass) {
    for (int r = 1; r <= kRows; ++r)
      for (int band = 0; band < kCols / 8; ++band)
        run.con.SetCell(r, band * 8 + kOrder[pass] + 1, ' ', static_cast<uint8_t>(attr));
    // Pace by passes on the host clock so every stripe is seen; keys stay queued.
    double due = start + kWipeSeconds * (pass + 1) / 8;
    while (host.Now() < due) {
      host.WakeBy(due);
      host.Idle();
    }
  }
}

namespace {

// tm_wday counts from 0 = Sunday.
const char* DayName(int wday) {
  static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  return kNames[wday];
}

}  // namespace

int GetWeekday(Run& run) { return run.host.LocalTime().tm_wday + 1; }

void ReadWeekdayName(Run& run) { run.WeekdayName = DayName(GetWeekday(run) - 1); }

void UpdateStatusLine(Run& run) {
  Console& con = run.con;
  int row = con.Row(), col = con.Col();
  std::tm t = run.host.LocalTime();
  // Named from the same reading as the date, so the bar stays right past midnight.
  run.WeekdayName = DayName(t.tm_wday);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  std::string line = " " + run.WeekdayName + " " + date + std::string(" ■ "_cp) + time +
                     std::string(" ■ Tarnvik Door Manager"_cp);
  line.resize(kCols, ' ');
  con.Locate(25, 1);
  if (run.ColorMode == 1)
    con.SetColour(kBlack, kLightCyan);
  else
    con.SetColour(kBlack, kWhite);
  con.Write(line);
  con.Locate(row, col);
}

void StatusClockOn(Run& run) {
  run.statusClockOn = true;
  run.nextStatusTick = run.host.Now();  // first bar at the next poll
}

void StatusClockOff(Run& run) { run.statusClockOn = false; }

}  // namespace tarn
