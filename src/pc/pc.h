#pragma once
// What the layers under the screens need of the PC: the host, its console,
// the colour and mouse flags, and the clock of the status line. TVKLIST
// builds only this; a run of TARNSET keeps one in its session.
#include <string>

#include "console/console.h"
#include "host/host.h"

namespace tarn {

struct Pc {
  explicit Pc(Host& h) : host(h), con(h.Screen()) {}
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Host& host;
  Console& con;
  bool ColorMode = true;      // false with COLOR OFF (or NO_COLOR): the monochrome look
  bool MousePresent = false;  // the mouse driver answered at the start of the main menu

  // The status line on row 25: the weekday it names, and its clock, which
  // runs UpdateStatusLine once a second while it is on.
  std::string WeekdayName;
  bool statusClockOn = false;
  double nextStatusTick = 0;
};

}  // namespace tarn
