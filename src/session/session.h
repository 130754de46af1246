#pragma once
// One run of TARNSET as the screens see it: the PC, the sound, TARNVIK.INI,
// the command line's options and what outlives a visit of a screen. Values
// the program's rules name keep those names; its parts are named in lower
// camel case. Tests build a fresh Session per case.
#include <string>

#include "config/config_document.h"
#include "host/host.h"
#include "pc/pc.h"
#include "sound/sound.h"

namespace tarn {

struct Session {
  explicit Session(Host& h) : pc(h), sound(h), config(h) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Pc pc;
  Sound sound;  // SoundOff among it
  ConfigDocument config;

  // The command line and its options.
  std::string CommandLine;  // as given, before upper-casing
  bool TitleOff = false;
  int PickedDoor = 0;

  // Kept from one screen, or one visit of one, to the next.
  int DoorPageBase = 0;         // the doors before the door pager's page
  bool OverwriteMode = false;   // the door settings' line editor overwrites
  // The case rule the last typed field set (true: as typed); the node
  // screen's fields without a rule of their own go on with it.
  bool AllowLowerCase = false;
};

}  // namespace tarn
