#pragma once
// The numbered sound effects 1 to 12, played through the tone queue.

namespace tarn {

struct Sound;

// Nothing for numbers outside 1-12 or while SoundOff is set.
void PlaySoundEffect(Sound& sound, int effect);

}  // namespace tarn
