/*
 * Turns the TARNVIK_AUDIO value into a WAV, SDL or silent output, matching it without regard to
 * case.
 */
#include "audio/audio_out.h"

#include <algorithm>
#include <cctype>

#include "audio/audio_backends.h"
#include "audio/sdl_library.h"

namespace tarn {
namespace {

class SilentAudio : public AudioOut {
 public:
  SilentAudio(std::string note, AudioNote tell) : note_(std::move(note)), tell_(std::move(tell)) {}
  void Tone(double hz, double, double) override {
    // A rest leaves the note untold; it waits for the first tone with hz above 0.
    if (hz <= 0 || note_.empty()) return;
    if (tell_) tell_(note_);
    // The emptied note marks it as told, so later tones return at the check above.
    note_.clear();
  }

 private:
  std::string note_;
  AudioNote tell_;
};

std::string Lower(std::string s) {
  // As unsigned char, bytes above 127 don't reach tolower as negative values, which would be
  // undefined behaviour.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::unique_ptr<AudioOut> OpenSilentAudio(std::string note, AudioNote tell) {
  return std::make_unique<SilentAudio>(std::move(note), std::move(tell));
}

std::unique_ptr<AudioOut> OpenAudioOut(std::function<std::optional<std::string>(const std::string&)> env,
                                       std::function<double()> clock, AudioNote tell) {
  std::optional<std::string> v = env ? env("TARNVIK_AUDIO") : std::nullopt;
  std::string choice = v ? *v : std::string();
  std::string lower = Lower(choice);
  if (lower.rfind("wav:", 0) == 0) {
    // Cut from choice, not lower, to keep the file name's case: "WAV:Out.wav" gives "Out.wav".
    std::string path = choice.substr(4);
    if (path.empty()) return OpenSilentAudio();
    return OpenWavAudio(path, std::move(clock), std::move(tell));
  }
  if (lower.empty() || lower == "sdl" || lower == "on" || lower == "auto") {
    std::optional<std::string> file = env ? env("TARNVIK_SDL_LIBRARY") : std::nullopt;
    // A library variable that is set but empty counts as unset.
    return OpenSdlAudio(file && !file->empty() ? *file : kSdlLibrary, std::move(clock), std::move(tell));
  }
  // "off", and anything not understood: better quiet than a surprise.
  return OpenSilentAudio();
}

}  // namespace tarn
