/*
 * Plays tones end to end on the host's clock, idling until the tone ends in the foreground, or
 * only while kCapacity tones are pending in the background.
 */
#include "media/tone_queue.h"

#include <algorithm>

#include "host/host.h"

namespace tarn {

int ToneQueue::Pending() {
  double now = host_.Now();
  while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
  return static_cast<int>(ends_.size());
}

void ToneQueue::Play(double hz, double ticks) {
  double seconds = ticks / kTicksPerSecond;
  if (seconds <= 0) return;
  if (background_) {
    while (Pending() >= kCapacity) host_.Idle();
  }
  // After a pause end_ is past, so the tone starts now.
  double start = std::max(host_.Now(), end_);
  host_.Tone(hz, start, seconds);
  end_ = start + seconds;
  ends_.push_back(end_);
  if (!background_) {
    while (host_.Now() < end_) host_.Idle();
  }
}

}  // namespace tarn
