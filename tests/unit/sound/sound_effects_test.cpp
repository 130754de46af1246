/*
 * Plays the numbered sound effects on a scripted host and compares the tones it records with a
 * table of pitches, counts and durations. PlaySoundEffect sends its tones through the Sound
 * object's queue, whose mode decides when the call returns: in the foreground after the last tone
 * has ended, in the background once the last tone has found a place. Numbers outside 1 to 12, or a
 * set SoundOff, must leave the host without tones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sound/sound.h"
#include "sound/sound_effects.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// Durations are in ticks and are checked against the host's seconds after division by 18.2.
struct EffectCase {
  int effect;
  size_t tones;               // tones per run of the effect (rests included)
  std::vector<double> first;  // hz of the first tones
  std::vector<double> last;   // hz of the last tones
  double ticks;               // duration of each first tone
};

const EffectCase kEffects[] = {
    {1, 20, {10000, 9500}, {1000, 500}, 0.2},
    {2, 22, {924, 965}, {831, 1047}, 0.8},
    {3, 22, {370, 386}, {332, 419}, 0.8},
    {4, 28, {1376, 1332}, {1150}, 0.4},  // 28 steps; the last at about 8.1
    {5, 20, {1195, 2571}, {1195, 2571}, 0.4},
    {6, 6, {550, 400}, {550, 400}, 9},
    {7, 62, {201, 0}, {6681, 0}, 0.1},
    {8, 122, {6681, 0}, {201, 0}, 0.1},
    {9, 130, {3600, 3200, 2800, 2400, 2000}, {1350, 1200, 1050, 900, 750}, 0.1},
    {10, 20, {1145, 1245}, {695, 1695}, 0.3},
    {11, 32, {1295, 1095}, {1145, 1245}, 0.4},
    {12, 60, {50, 100, 150}, {1000, 2000, 3000}, 0.1},
};

TEST(PlaySoundEffect, FirstAndLastTonesAndStepCounts) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect);
    ScriptedHost host;
    tarn::Sound sound(host);
    sound.tones.SetBackground(true);
    PlaySoundEffect(sound, c.effect);
    const auto& t = host.tones;
    // The count must hold before the tail is indexed, or the subtraction below could wrap round.
    ASSERT_EQ(t.size(), c.tones);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(t[i].hz, c.first[i]) << "tone " << i;
    // Lines the list up with the end of the recording: for effect 1, with 20 tones, 1000 and 500
    // are compared with tones 18 and 19.
    for (size_t i = 0; i < c.last.size(); ++i)
      EXPECT_EQ(t[t.size() - c.last.size() + i].hz, c.last[i]) << "tone " << i << " of the last step";
    EXPECT_NEAR(t[0].seconds, c.ticks / 18.2, 1e-12);
    // Every tone starts exactly where the one before it ends, even when a full queue made the
    // caller wait.
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i].start, t[i - 1].start + t[i - 1].seconds, 1e-9);
  }
}

// The table above times just the first tone, and the second may differ: in effects 2 and 3 it
// lasts 0.4 ticks after a first of 0.8.
TEST(PlaySoundEffect, SecondToneLengthsOfTheTwoToneSteps) {
  struct Case {
    int effect;
    double ticks;
  } cases[] = {{2, 0.4}, {3, 0.4}, {7, 0.1}, {10, 0.3}, {11, 0.4}};
  for (const Case& c : cases) {
    ScriptedHost host;
    tarn::Sound sound(host);
    sound.tones.SetBackground(true);
    PlaySoundEffect(sound, c.effect);
    EXPECT_NEAR(host.tones[1].seconds, c.ticks / 18.2, 1e-12) << "effect " << c.effect;
  }
}

TEST(PlaySoundEffect, EffectSixLastsAboutThreeSecondsInTheForeground) {
  ScriptedHost host;
  tarn::Sound sound(host);
  PlaySoundEffect(sound, 6);
  // Six tones of 9 ticks make 54 ticks, about 2.97 s. The clock moves in idle steps and may
  // overshoot by one, while the recorded tones must end on time.
  EXPECT_NEAR(host.Now(), 54 / 18.2, host.idleStep);
  EXPECT_NEAR(host.tones.back().start + host.tones.back().seconds, 54 / 18.2, 1e-9);
}

TEST(PlaySoundEffect, BackgroundReturnsWithTheLastToneQueued) {
  ScriptedHost host;
  tarn::Sound sound(host);
  sound.tones.SetBackground(true);
  PlaySoundEffect(sound, 9);  // 130 tones: more than the queue holds
  ASSERT_EQ(host.tones.size(), 130u);
  // With the next check this allows 31 or 32 waiting tones: the clock advances in idle steps, so
  // another short tone may have ended by the time room is found.
  EXPECT_LE(sound.tones.Pending(), 32);
  EXPECT_GT(sound.tones.Pending(), 30);
  EXPECT_GT(host.tones.back().start, host.Now()) << "the effect is still sounding";
}

TEST(PlaySoundEffect, NothingForUnknownNumbersOrUnderSoundOff) {
  for (int effect : {0, 13, -1, 100}) {
    ScriptedHost host;
    tarn::Sound sound(host);
    PlaySoundEffect(sound, effect);
    EXPECT_TRUE(host.tones.empty()) << "effect " << effect;
    // The queue is in the foreground here, so even a silent rest would have moved the clock.
    EXPECT_EQ(host.Now(), 0);
  }
  for (int effect = 1; effect <= 12; ++effect) {
    ScriptedHost host;
    tarn::Sound sound(host);
    sound.SoundOff = 1;
    PlaySoundEffect(sound, effect);
    EXPECT_TRUE(host.tones.empty()) << "effect " << effect;
  }
}

}  // namespace
}  // namespace tarn
