/*
 * Lays notes end to end on the host clock: PlayNote picks a start, hands the host a tone and a
 * rest, and records the end in ends_, which Pending trims to count unfinished notes.
 */
#include "sound/tone_queue.h"

#include <cmath>

#include "host/host.h"

namespace tarn {

int ToneQueue::Pending() {
  double now = host_.Now();
  while (!ends_.empty() && ends_.front() <= now) ends_.pop_front();
  return static_cast<int>(ends_.size());
}

void ToneQueue::PlayNote(double hz, double soundTicks, double restTicks) {
  if (!std::isfinite(hz) || hz < 0) hz = 0;
  double sound = std::isfinite(soundTicks) && soundTicks > 0 ? soundTicks / kTicksPerSecond : 0;
  double rest = std::isfinite(restTicks) && restTicks > 0 ? restTicks / kTicksPerSecond : 0;
  if (sound + rest <= 0) return;
  if (background_) {
    // Pending drops finished notes first, so at 32 or more the front is a future end time.
    while (Pending() >= kCapacity) {
      host_.WakeBy(ends_.front());  // room again when the oldest note ends
      host_.Idle();
    }
  }
  double now = host_.Now();
  // With end_ at 10.00 and now at 10.03, a joined foreground note starts at 10.00.
  double start = now;
  if (end_ > now) {
    start = end_;  // behind the notes still queued
  } else if (!background_ && joinable_ && now - end_ < kJoinSeconds) {
    start = end_;  // right after the tone this caller just waited for
  }
  if (sound > 0) host_.Tone(hz, start, sound);
  if (rest > 0) host_.Tone(0, start + sound, rest);
  end_ = start + sound + rest;
  ends_.push_back(end_);
  joinable_ = !background_;
  if (!background_) {
    while (host_.Now() < end_) {
      host_.WakeBy(end_);
      host_.Idle();
    }
  }
}

}  // namespace tarn
