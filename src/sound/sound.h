#pragma once
// The program's sound: the console's one tone queue, the music settings the
// tunes carry from string to string, and SOUND OFF.
#include "host/host.h"
#include "sound/music.h"
#include "sound/tone_queue.h"

namespace tarn {

struct Sound {
  explicit Sound(Host& h) : tones(h) {}
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  ToneQueue tones;
  MusicState music;
  bool SoundOff = false;  // no effects, no file-message beep; the welcome's music still plays
};

}  // namespace tarn
