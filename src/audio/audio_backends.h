#pragma once
// The audio outputs OpenAudioOut chooses from; each never fails loudly.
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_out.h"

namespace tarn {

// Silence.
std::unique_ptr<AudioOut> OpenSilentAudio();
// SDL2's audio subsystem, opened in the background so a slow or missing
// device never delays the program; silence until (and unless) it opens.
std::unique_ptr<AudioOut> OpenSdlAudio(std::function<double()> clock);
// A 16-bit mono 48 kHz WAV file of exactly what would be played, sample 0
// being the clock's time at opening. The header is kept current as the file
// grows, so even a killed program leaves a readable file; the destructor
// renders the tones still scheduled and finishes it. Silence if the file
// cannot be made.
std::unique_ptr<AudioOut> OpenWavAudio(const std::string& path, std::function<double()> clock);

}  // namespace tarn
