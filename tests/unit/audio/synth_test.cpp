/*
 * Renders tones through SquareSynth into 16-bit samples and checks where they sound, how often
 * they cross zero and how loud they get. Each test queues its tones first and then renders,
 * because rendering moves the synth's cursor forward. ToneTimeline sits in front of the synth and
 * turns times in seconds into sample positions. The helpers measure the samples alone, so the
 * tests need no audio device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/synth.h"

namespace tarn {
namespace {

constexpr int kRate = SquareSynth::kRate;
const double kPeak = SquareSynth::kPeak * 32767;

// Rendering goes on from the synth's cursor, so index 0 of the result is sample 0 only for a synth
// not rendered before. The last chunk is cut to what is left: 96000 samples in chunks of 777 end
// with one of 429.
std::vector<int16_t> RenderAll(SquareSynth& s, size_t n, size_t chunk = 1000) {
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; i += chunk) s.Render(out.data() + i, std::min(chunk, n - i));
  return out;
}

// A rise at `from` itself is not counted, since its predecessor lies outside the range; callers
// allow for an edge at the ends.
int RisingEdges(const std::vector<int16_t>& v, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i)
    if (v[i - 1] <= 0 && v[i] > 0) ++n;
  return n;
}

// First and one past the last non-zero sample.
std::pair<size_t, size_t> Sounding(const std::vector<int16_t>& v, size_t from, size_t to) {
  // If all is silent this returns {to, from}, a start past the end, which matches no expected
  // tone.
  size_t a = to, b = from;
  for (size_t i = from; i < to; ++i)
    if (v[i] != 0) {
      if (a == to) a = i;
      b = i + 1;
    }
  return {a, b};
}

TEST(SquareSynth, FrequencyAndDurationOfEachTone) {
  struct Tone {
    int64_t start, length;
    double hz;
  };
  // Separate tones (silence between), each rendered in odd-sized chunks.
  const Tone tones[] = {{4800, 4800, 1000}, {14400, 2400, 440}, {20000, 264, 10000},
                        {24000, 9600, 98}, {40000, 48000, 3600}};
  SquareSynth s;
  for (const Tone& t : tones) s.Add(t.start, t.length, t.hz);
  auto v = RenderAll(s, 96000, 777);
  size_t prevEnd = 0;
  for (const Tone& t : tones) {
    SCOPED_TRACE(testing::Message() << t.hz << " Hz at " << t.start);
    // The search begins where the last tone ended and runs 200 samples past this one, so stray
    // sound in the gap or a late end shows up.
    auto [a, b] = Sounding(v, prevEnd, static_cast<size_t>(t.start + t.length + 200));
    EXPECT_EQ(a, static_cast<size_t>(t.start)) << "starts on its sample";
    EXPECT_EQ(b, static_cast<size_t>(t.start + t.length)) << "ends on its sample";
    double cycles = t.hz * static_cast<double>(t.length) / kRate;
    EXPECT_NEAR(RisingEdges(v, a, b), cycles, 1.0);
    prevEnd = b;
  }
  int peak = 0;
  for (int16_t x : v) peak = std::max(peak, std::abs(static_cast<int>(x)));
  EXPECT_NEAR(peak, kPeak, kPeak * 0.05) << "about -12 dBFS";
}

TEST(SquareSynth, FadesInAndOutOnlyWhereSoundStartsOrStops) {
  SquareSynth s;
  // Three tones back to back, then silence: one stretch of sound.
  s.Add(1000, 2000, 440);
  s.Add(3000, 2000, 660);
  s.Add(5000, 2000, 880);
  auto v = RenderAll(s, 8000, 512);
  auto quietSamples = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i) n += std::abs(v[i]) < kPeak / 2;
    return n;
  };
  EXPECT_LT(std::abs(v[1000]), kPeak / 50) << "fades in";
  EXPECT_GT(quietSamples(1000, 1096), 40);
  EXPECT_LE(quietSamples(3000, 3096), 4) << "no dip where one tone follows another";
  EXPECT_LE(quietSamples(5000, 5096), 4);
  EXPECT_GT(quietSamples(6904, 7000), 40) << "fades out";
  EXPECT_EQ(Sounding(v, 0, 8000), std::make_pair(size_t{1000}, size_t{7000}));
  EXPECT_NEAR(RisingEdges(v, 3000, 5000), 660.0 * 2000 / kRate, 1.0);
}

TEST(SquareSynth, PhaseCarriesAcrossTonesOfTheSameFrequency) {
  // Two halves of one tone sound exactly like the whole.
  SquareSynth whole, split;
  whole.Add(100, 4000, 523);
  split.Add(100, 1733, 523);
  // The join falls mid-cycle, 523 * 1733 / 48000 = 18.88 cycles in, so a phase restarted there
  // would change the samples.
  split.Add(1833, 2267, 523);
  EXPECT_EQ(RenderAll(whole, 4200), RenderAll(split, 4200, 333));
}

TEST(SquareSynth, SilenceForRestsAndUnplayableFrequencies) {
  SquareSynth s;
  s.Add(0, 1000, 0);
  s.Add(1000, 1000, 30000);  // above what 48 kHz can carry
  auto v = RenderAll(s, 3000);
  for (int16_t x : v) ASSERT_EQ(x, 0);
}

TEST(SquareSynth, ALateToneStartsAtTheCursorWithItsLength) {
  SquareSynth s;
  std::vector<int16_t> head(5000);
  s.Render(head.data(), head.size());
  s.Add(1000, 2400, 1000);  // its start has passed
  // The cursor stands at 5000, so the end is 5000 + 2400.
  EXPECT_EQ(s.End(), 7400);
  auto v = RenderAll(s, 5000);
  EXPECT_EQ(Sounding(v, 0, v.size()), std::make_pair(size_t{0}, size_t{2400}));
}

TEST(ToneTimeline, ChainedTonesFollowSampleExactlyWithoutDrift) {
  SquareSynth s;
  ToneTimeline tl(s);
  const double d = 0.1 / 18.2;  // 263.7 samples: not a whole number
  double t = 2.0;
  for (int i = 0; i < 130; ++i, t += d) tl.Add(i % 2 ? 2000 : 3000, t, d, 1000000 + i * 7);  // mapping jitter ignored
  auto v = RenderAll(s, 1000000 + 130 * 264 + 1000, 4096);
  auto [a, b] = Sounding(v, 0, v.size());
  EXPECT_EQ(a, 1000000u) << "the chain starts where its first tone was mapped";
  // Rounding each tone to 264 samples would make the chain 34 samples too long, far outside this
  // tolerance.
  EXPECT_NEAR(static_cast<double>(b - a), 130 * d * kRate, 1.0);
  // 65 pairs of tones, with one edge of leeway for each tone.
  EXPECT_NEAR(RisingEdges(v, a, b), 65 * d * (2000 + 3000), 65 * 2.0);
}

TEST(ToneTimeline, AToneAfterAGapIsPlacedByItsMapping) {
  SquareSynth s;
  ToneTimeline tl(s);
  tl.Add(440, 1.0, 0.1, 48000);
  tl.Add(440, 1.5, 0.1, 72000);
  auto v = RenderAll(s, 90000);
  EXPECT_EQ(Sounding(v, 0, 60000), std::make_pair(size_t{48000}, size_t{52800}));
  EXPECT_EQ(Sounding(v, 60000, 90000), std::make_pair(size_t{72000}, size_t{76800}));
}

}  // namespace
}  // namespace tarn
