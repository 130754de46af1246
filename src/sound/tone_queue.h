#pragma once
// The console's one queue of tones and music notes. Timing comes from the host
// clock, never from the audio device, so a stalled device cannot hang a screen.
#include <deque>

namespace tarn {

class Host;

constexpr double kTicksPerSecond = 18.2;  // the PC timer's 1/18.2 s tick

class ToneQueue {
 public:
  explicit ToneQueue(Host& host) : host_(host) {}

  // Foreground: each tone plays before the call returns (the start-up mode).
  // Background: tones are queued and play on; at most kCapacity notes wait,
  // and a call waits on the host clock while the queue is full.
  void SetBackground(bool on) { background_ = on; }
  bool Background() const { return background_; }

  // A tone of hz (0 = a rest) for `ticks` timer ticks (fractions kept).
  void Play(double hz, double ticks) { PlayNote(hz, ticks, 0); }
  // One note: hz for soundTicks, then silence for restTicks (its articulation).
  // It takes one place in the queue.
  void PlayNote(double hz, double soundTicks, double restTicks);

  // Notes queued that have not finished playing at the host's current time.
  int Pending();
  // Host time at which the last queued note ends.
  double QueueEnd() const { return end_; }

  static constexpr int kCapacity = 32;
  // A foreground wait overshoots its tone by up to one idle step; a tone that
  // follows within this time still joins the previous one without a gap.
  static constexpr double kJoinSeconds = 0.05;

 private:
  Host& host_;
  bool background_ = false;
  std::deque<double> ends_;  // end times of notes still queued or playing
  double end_ = 0;
  bool joinable_ = false;  // the last note was a foreground one, waited for
};

}  // namespace tarn
