#pragma once
// The audio outputs OpenAudioOut chooses from; a failure is silence, told
// once through AudioNote.
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_out.h"

namespace tarn {

// Silence; with a note, told at the first tone (when sound is asked for).
std::unique_ptr<AudioOut> OpenSilentAudio(std::string note = {}, AudioNote tell = {});
// SDL2's audio subsystem from the library `file`, loaded the first time a
// tone sounds. The device is opened (in the background, so a slow or missing
// one never delays the program) when a tone is queued and closed, with the
// audio subsystem, once the queue has played out: nothing runs while nothing
// sounds. A rest alone opens nothing.
std::unique_ptr<AudioOut> OpenSdlAudio(std::string file, std::function<double()> clock, AudioNote tell);
// A 16-bit mono 48 kHz WAV file of exactly what would be played, sample 0
// being the clock's time at opening. The header is kept current as the file
// grows, so even a killed program leaves a readable file; the destructor
// renders the tones still scheduled and finishes it. Silence if the file
// cannot be made, told at the first tone.
std::unique_ptr<AudioOut> OpenWavAudio(const std::string& path, std::function<double()> clock, AudioNote tell);

}  // namespace tarn
