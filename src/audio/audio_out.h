#pragma once
// Real sound for the terminal host: SDL2 audio (a band-limited square wave),
// a WAV file (TARNVIK_AUDIO=wav:FILE), or silence (no device, a headless
// server, TARNVIK_AUDIO=off). Never an error, never a delay.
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

// Chooses the output from TARNVIK_AUDIO (read through env): unset, "sdl", "on"
// or "auto" SDL; "wav:FILE" a WAV file; "off" or anything else silence. clock
// is the host's monotonic clock in seconds, called only from the caller's
// thread. Destroy the output on every way out so a WAV file is finished.
std::unique_ptr<AudioOut> OpenAudioOut(std::function<std::optional<std::string>(const std::string&)> env,
                                       std::function<double()> clock);

}  // namespace tarn
