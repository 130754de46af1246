#pragma once
// Kernel times as seconds in a double. A double holds nanoseconds exactly for
// about 100 days and microseconds for centuries: nothing a clock here could tell.
#include <sys/time.h>
#include <time.h>

namespace tarn {

inline double Seconds(const timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The monotonic clock, unaffected by changes to the calendar time.
inline double MonotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Seconds(t);
}

}  // namespace tarn
