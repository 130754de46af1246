/*
 * Renders queued tones as a square wave, in blocks of whatever size the caller asks for.
 * ToneTimeline turns host seconds into sample positions and passes them to SquareSynth::Add, which
 * keeps the segments in order and free of overlap; Render then consumes them from the front. Phase
 * and fade state live in the object, so a tone may span several Render calls.
 */
#include "audio/synth.h"

#include <algorithm>
#include <cmath>

namespace tarn {
namespace {

// The PolyBLEP residual that rounds off a unit step at phase 0.
double Blep(double t, double dt) {
  // Just after the edge the residual climbs from -1 at t = 0 to 0 at t = dt; added to the high
  // level 1, it makes the edge pass through 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

SquareSynth::SquareSynth(int rate, double peak, int fadeSamples)
    : rate_(rate), peak_(peak), fade_(std::max(1, fadeSamples)) {}

void SquareSynth::Add(int64_t start, int64_t length, double hz) {
  if (length <= 0) return;
  // A bad frequency becomes silence instead of being dropped, so the tone still takes up its time.
  if (!std::isfinite(hz) || hz < 0) hz = 0;
  start = std::max({start, cursor_, end_});
  segs_.push_back({start, start + length, hz});
  end_ = start + length;
}

double SquareSynth::Sample(double hz) {
  double dt = hz / rate_;
  double v = phase_ < 0.5 ? 1.0 : -1.0;
  v += Blep(phase_, dt);
  // The falling edge lies half a cycle after the rising one, so the same residual is shifted by
  // 0.5 and subtracted.
  double half = phase_ + 0.5;
  if (half >= 1.0) half -= 1.0;
  v -= Blep(half, dt);
  phase_ += dt;
  // One subtraction is enough: Render calls this only for audible tones, whose dt is below 0.5.
  if (phase_ >= 1.0) phase_ -= 1.0;
  return v;
}

void SquareSynth::Render(int16_t* out, size_t n) {
  size_t i = 0;
  while (i < n) {
    int64_t pos = cursor_ + static_cast<int64_t>(i);
    if (segs_.empty() || segs_.front().start > pos) {
      // Silence up to the next segment (or the end of the buffer).
      int64_t until = segs_.empty() ? pos + static_cast<int64_t>(n - i) : segs_.front().start;
      size_t k = static_cast<size_t>(std::min<int64_t>(until - pos, static_cast<int64_t>(n - i)));
      std::fill(out + i, out + i + k, int16_t{0});
      i += k;
      // A gap breaks the run, so the next tone fades in afresh.
      if (k > 0 && until > pos) lastAudible_ = false;
      continue;
    }
    Segment seg = segs_.front();
    bool audible = Audible(seg.hz);
    if (!inSegment_) {
      inSegment_ = true;
      // A tone that directly follows a sounding one keeps phase_ and runStart_: no jump in the
      // wave and no second fade-in.
      bool continues = audible && lastAudible_ && lastEnd_ == seg.start;
      if (audible && !continues) {
        runStart_ = seg.start;
        phase_ = 0.25;  // start mid-way through the high half: no edge at the first sample
      }
    }
    // Fade out where the sound stops: no audible segment follows at once.
    bool fadeOut = true;
    // Judged by what is queued now, so a following tone must be added before this one's last fade_
    // samples are rendered.
    if (segs_.size() > 1) {
      const Segment& next = segs_[1];
      fadeOut = !(next.start == seg.end && Audible(next.hz));
    }
    int64_t stop = std::min<int64_t>(seg.end, cursor_ + static_cast<int64_t>(n));
    bool faded = false;
    for (; pos < stop; ++pos, ++i) {
      if (!audible) {
        out[i] = 0;
        continue;
      }
      // With a fade of 96 the first sample gets 0.5/96, and full level comes at the 97th.
      double g = std::min(1.0, (static_cast<double>(pos - runStart_) + 0.5) / fade_);
      if (fadeOut) {
        double o = (static_cast<double>(seg.end - pos) - 0.5) / fade_;
        // The lower ramp wins, so a lone tone of 96 samples peaks at about half level.
        if (o < g) {
          g = o;
          faded = true;
        }
      }
      double v = Sample(seg.hz) * g * peak_ * 32767.0;
      out[i] = static_cast<int16_t>(std::clamp(std::lround(v), -32767L, 32767L));
    }
    if (pos >= seg.end) {
      segs_.pop_front();
      inSegment_ = false;
      lastEnd_ = seg.end;
      lastAudible_ = audible && !faded;
    }
  }
  cursor_ += static_cast<int64_t>(n);
}

void ToneTimeline::Add(double hz, double start, double seconds, int64_t mappedStart) {
  if (!std::isfinite(start) || !std::isfinite(seconds) || seconds <= 0) return;
  const double rate = synth_.Rate();
  int64_t s, e;
  // A start within 1 ms of the previous end counts as joined, and mappedStart is ignored.
  if (chain_ && std::fabs(start - chainEndHost_) < 1e-3) {
    s = chainSample_ + std::llround((start - chainHost_) * rate);
    // Both ends are rounded from the chain's start, so errors don't add up: tones of 100.4 samples
    // end at 100, 201 and 301.
    e = chainSample_ + std::llround((start + seconds - chainHost_) * rate);
  } else {
    chain_ = true;
    chainHost_ = start;
    chainSample_ = mappedStart;
    s = mappedStart;
    e = mappedStart + std::llround(seconds * rate);
  }
  chainEndHost_ = start + seconds;
  synth_.Add(s, e - s, hz);
}

}  // namespace tarn
