#include "dos/dos_date.h"

#include <algorithm>

namespace tarn {

namespace {

constexpr int kTmYearBase = 1900;
constexpr int kLastMonth = 12, kLastDay = 31;
constexpr int kLastHour = 23, kLastMinute = 59, kLastSecond = 58;
constexpr int kMaxSecond = 59;  // a leap second counts as the last of its minute

}  // namespace

void SetDosTime(DirEntry& e, const std::tm& t) {
  int year = t.tm_year + kTmYearBase;
  if (year < kDosFirstYear) {
    e.year = kDosFirstYear;
    e.month = e.day = 1;
    e.hour = e.minute = e.second = 0;
    return;
  }
  if (year > kDosLastYear) {
    e.year = kDosLastYear;
    e.month = kLastMonth;
    e.day = kLastDay;
    e.hour = kLastHour;
    e.minute = kLastMinute;
    e.second = kLastSecond;
    return;
  }
  e.year = year;
  e.month = t.tm_mon + 1;
  e.day = t.tm_mday;
  e.hour = t.tm_hour;
  e.minute = t.tm_min;
  e.second = std::min(t.tm_sec, kMaxSecond) & ~1;  // DOS keeps seconds in steps of two
}

void SetDosTime(DirEntry& e, time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  SetDosTime(e, t);
}

}  // namespace tarn
