#include "audio/audio_out.h"

#include <algorithm>
#include <cctype>

#include "audio/audio_backends.h"

namespace tarn {
namespace {

class SilentAudio : public AudioOut {
 public:
  void Tone(double, double, double) override {}
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::unique_ptr<AudioOut> OpenSilentAudio() { return std::make_unique<SilentAudio>(); }

std::unique_ptr<AudioOut> OpenAudioOut(std::function<std::optional<std::string>(const std::string&)> env,
                                       std::function<double()> clock) {
  std::optional<std::string> v = env ? env("TARNVIK_AUDIO") : std::nullopt;
  std::string choice = v ? *v : std::string();
  std::string lower = Lower(choice);
  if (lower.rfind("wav:", 0) == 0) {
    std::string path = choice.substr(4);
    if (path.empty()) return OpenSilentAudio();
    return OpenWavAudio(path, std::move(clock));
  }
  if (lower.empty() || lower == "sdl" || lower == "on" || lower == "auto") return OpenSdlAudio(std::move(clock));
  // "off", and anything not understood: better quiet than a surprise.
  return OpenSilentAudio();
}

}  // namespace tarn
