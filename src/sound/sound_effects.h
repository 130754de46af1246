#pragma once
// The numbered sound effects 1 to 12, played through the run's tone queue.

namespace tarn {

struct Run;

// Nothing for numbers outside 1-12 or while SoundOff is set.
void PlaySoundEffect(Run& run, int effect);

}  // namespace tarn
