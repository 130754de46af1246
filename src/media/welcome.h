#pragma once
// The first run's welcome: eleven messages on row 20 under the title logo,
// paced by a tune in the background. A key ends it at once (and is consumed);
// the notes already queued play on.

namespace tarn {

struct Pc;
struct Sound;

void PlayWelcome(Pc& pc, Sound& sound);

}  // namespace tarn
