#pragma once
// Real sound for the terminal host: SDL2 audio (a band-limited square wave),
// a WAV file (TARNVIK_AUDIO=wav:FILE), or silence (TARNVIK_AUDIO=off). No
// library, no device or a file that cannot be made is silence too, said once;
// never a delay.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarn {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // A tone of hz (0 = rest) starting at host time `start` for `seconds`.
  // Tones arrive in order of their start times.
  virtual void Tone(double hz, double start, double seconds) = 0;
};

// What kept the sound from playing, in one sentence ("no sound: ...").
using AudioNote = std::function<void(const std::string&)>;

// Chooses the output from TARNVIK_AUDIO (read through env): unset, "sdl", "on"
// or "auto" SDL, loaded the first time a tone sounds from the library
// TARNVIK_SDL_LIBRARY names (default libSDL2-2.0.so.0); "wav:FILE" a WAV
// file; "off" or anything else silence. clock is the host's monotonic clock
// in seconds, called only from the caller's thread. tell hears, at most once
// and on the caller's thread (from Tone or the destructor), why sound that
// was asked for stays silent: the library missing or broken, no device, a
// device gone, a WAV file that cannot be made. Destroy the output on every
// way out so a WAV file is finished.
std::unique_ptr<AudioOut> OpenAudioOut(std::function<std::optional<std::string>(const std::string&)> env,
                                       std::function<double()> clock, AudioNote tell = {});

}  // namespace tarn
