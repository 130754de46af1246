#pragma once
// The square-wave synthesiser behind the audio outputs, pure and testable:
// tones placed on a sample timeline are rendered to 16-bit mono samples.
// Band-limited (PolyBLEP) edges, the phase carried from tone to tone, a short
// fade where sound starts or stops so nothing clicks.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace tarn {

class SquareSynth {
 public:
  static constexpr int kRate = 48000;
  static constexpr double kPeak = 0.2512;  // -12 dBFS
  static constexpr int kFadeSamples = 96;  // 2 ms at 48 kHz

  explicit SquareSynth(int rate = kRate, double peak = kPeak, int fadeSamples = kFadeSamples);

  // A tone of hz (0 = silence) over [start, start + length) samples. Tones
  // come in order; one that would start before the render cursor or before
  // the previous tone's end starts there instead, keeping its length.
  void Add(int64_t start, int64_t length, double hz);

  // Renders the next n samples and advances the cursor.
  void Render(int16_t* out, size_t n);

  int64_t Cursor() const { return cursor_; }
  // End of the last tone (the cursor when nothing is scheduled).
  int64_t End() const { return end_ > cursor_ ? end_ : cursor_; }
  // End of the last tone ever added (0 before any).
  int64_t LastToneEnd() const { return end_; }
  int Rate() const { return rate_; }

 private:
  struct Segment {
    int64_t start, end;
    double hz;
  };
  bool Audible(double hz) const { return hz > 0 && hz < rate_ / 2.0; }
  double Sample(double hz);

  int rate_;
  double peak_;
  int fade_;
  std::deque<Segment> segs_;
  int64_t cursor_ = 0;
  int64_t end_ = 0;
  double phase_ = 0;
  int64_t runStart_ = 0;      // where the current stretch of sound began
  bool inSegment_ = false;    // the front segment has begun rendering
  int64_t lastEnd_ = -1;      // end of the last segment rendered
  bool lastAudible_ = false;  // it sounded and did not fade out at its end
};

// Places tones given in host seconds on a synthesiser's timeline. A tone that
// starts where the previous one ended follows it sample-exactly (no gap, no
// drift along a chain); any other tone starts at the sample its caller maps
// its start time to.
class ToneTimeline {
 public:
  explicit ToneTimeline(SquareSynth& synth) : synth_(synth) {}
  void Add(double hz, double start, double seconds, int64_t mappedStart);

 private:
  SquareSynth& synth_;
  bool chain_ = false;
  double chainHost_ = 0, chainEndHost_ = 0;
  int64_t chainSample_ = 0;
};

}  // namespace tarn
