#pragma once
// Dates and times as a DOS directory entry holds them.
#include <ctime>

#include "dos/dosfs.h"

namespace tarn {

// The range a DOS directory entry can hold: 1980-01-01 00:00:00 to
// 2107-12-31 23:59:58.
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 2107;

// A broken-down time into the entry; times outside the range become its
// nearest end, seconds go down to the even second DOS keeps.
void SetDosTime(DirEntry& e, const std::tm& t);
// A host file time, in the host's local time as DOS emulators show it.
void SetDosTime(DirEntry& e, time_t when);

}  // namespace tarn
