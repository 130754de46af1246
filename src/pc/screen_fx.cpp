#include "pc/screen_fx.h"

#include <cstdio>

#include "console/colours.h"
#include "console/cp437.h"
#include "pc/pc.h"

namespace tarn {

void ScreenWipe(Pc& pc, int attr) {
  static constexpr int kOrder[8] = {4, 3, 5, 2, 6, 1, 7, 0};
  Host& host = pc.host;
  double start = host.Now();
  for (int pass = 0; pass < 8; ++pass) {
    for (int r = 1; r <= kRows; ++r)
      for (int band = 0; band < kCols / 8; ++band)
        pc.con.SetCell(r, band * 8 + kOrder[pass] + 1, ' ', static_cast<uint8_t>(attr));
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

int GetWeekday(Pc& pc) { return pc.host.LocalTime().tm_wday + 1; }

void ReadWeekdayName(Pc& pc) { pc.WeekdayName = DayName(GetWeekday(pc) - 1); }

void UpdateStatusLine(Pc& pc) {
  Console& con = pc.con;
  int row = con.Row(), col = con.Col();
  std::tm t = pc.host.LocalTime();
  // Named from the same reading as the date, so the bar stays right past midnight.
  pc.WeekdayName = DayName(t.tm_wday);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  std::string line = " " + pc.WeekdayName + " " + date + std::string(" ■ "_cp) + time +
                     std::string(" ■ Tarnvik Door Manager"_cp);
  line.resize(kCols, ' ');
  con.Locate(25, 1);
  if (pc.ColorMode)
    con.SetColour(kBlack, kLightCyan);
  else
    con.SetColour(kBlack, kWhite);
  con.Write(line);
  con.Locate(row, col);
}

void StatusClockOn(Pc& pc) {
  pc.statusClockOn = true;
  pc.nextStatusTick = pc.host.Now();  // first bar at the next poll
}

void StatusClockOff(Pc& pc) { pc.statusClockOn = false; }

}  // namespace tarn
