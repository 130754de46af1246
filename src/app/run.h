#pragma once
// One run of the program: every process-wide value under its own name, the
// configuration tables and the host. Tests build a fresh Run per case.
#include <string>

#include "config/config_document.h"
#include "host/host.h"
#include "pc/pc.h"
#include "sound/sound.h"

namespace tarn {

struct Run {
  explicit Run(Host& h) : pc(h), sound(h), config(h) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Pc pc;
  Sound sound;
  ConfigDocument config;

  // Start-up and command line.
  std::string CommandLine;  // as given, before upper-casing
  int TitleOff = 0;
  int PickedDoor = 0;
  int DoorPageBase = 0;

  // Kept from one screen, or one visit of it, to the next.
  int AllowLowerCase = 0;  // the case rule the last typed field set
  bool OverwriteMode = false;  // the door settings' line editor: overwrite, not insert
};

}  // namespace tarn
