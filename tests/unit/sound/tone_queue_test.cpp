/*
 * Drives the tone queue against a scripted clock that moves when the host idles, and checks both
 * the tones handed over and the time the caller spent waiting. Tones are passed to the host at
 * once with a start time in the future, so the recorded timeline and the clock are separate
 * things. Background play waits just for a free place, foreground play until the tone has ended.
 */
#include <gtest/gtest.h>

#include "sound/tone_queue.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

constexpr double kTick = 1 / 18.2;

TEST(ToneQueue, BackgroundHoldsThirtyTwoNotesThenWaitsForRoom) {
  ScriptedHost host;
  ToneQueue q(host);
  q.SetBackground(true);
  for (int i = 0; i < ToneQueue::kCapacity; ++i) q.Play(440, 1);
  EXPECT_EQ(host.Now(), 0) << "32 notes fit without waiting";
  EXPECT_EQ(q.Pending(), 32);
  q.Play(880, 1);
  // The 33rd waited until the first had finished, and no longer than a poll.
  EXPECT_GE(host.Now(), kTick);
  // The wait polls by idling, so it may end up to one idle step late.
  EXPECT_LT(host.Now(), kTick + host.idleStep + 1e-9);
  ASSERT_EQ(host.tones.size(), 33u);
  for (size_t i = 0; i < host.tones.size(); ++i)
    EXPECT_NEAR(host.tones[i].start, static_cast<double>(i) * kTick, 1e-9) << "tone " << i << " follows the one before";
  // The late return adds nothing to the timeline: 33 notes of one tick end at 33 ticks.
  EXPECT_NEAR(q.QueueEnd(), 33 * kTick, 1e-9);
}

TEST(ToneQueue, PendingFallsAsTheHostClockPasses) {
  ScriptedHost host;
  ToneQueue q(host);
  q.SetBackground(true);
  for (int i = 0; i < 5; ++i) q.Play(440, 1);
  while (host.Now() < 2.5 * kTick) host.Idle();
  // At two and a half ticks two notes have ended; the third is still sounding and keeps its place.
  EXPECT_EQ(q.Pending(), 3);
  while (host.Now() < 5 * kTick + 1e-9) host.Idle();
  EXPECT_EQ(q.Pending(), 0);
}

TEST(ToneQueue, ANoteAndItsRestTakeOnePlace) {
  ScriptedHost host;
  ToneQueue q(host);
  q.SetBackground(true);
  for (int i = 0; i < ToneQueue::kCapacity; ++i) q.PlayNote(262, 1.5, 0.5);
  EXPECT_EQ(host.Now(), 0);
  // Each note reaches the host as two tones, yet 32 notes fill just the 32 places and nothing
  // waits.
  ASSERT_EQ(host.tones.size(), 64u);
  EXPECT_EQ(host.tones[0].hz, 262);
  EXPECT_NEAR(host.tones[0].seconds, 1.5 * kTick, 1e-12);
  EXPECT_EQ(host.tones[1].hz, 0);
  EXPECT_NEAR(host.tones[1].start, 1.5 * kTick, 1e-12);
  EXPECT_NEAR(host.tones[1].seconds, 0.5 * kTick, 1e-12);
  EXPECT_NEAR(host.tones[2].start, 2 * kTick, 1e-12);
}

// Each start comes from the end of the previous tone, not from the clock, so overshoots don't add
// up: twenty tones of 0.1 tick end within one idle step of 2 ticks.
TEST(ToneQueue, ForegroundPlaysEachToneToItsEndWithoutGaps) {
  ScriptedHost host;
  ToneQueue q(host);
  // Tones shorter than one idle step: each wait overshoots, the timeline does not.
  for (int i = 0; i < 20; ++i) q.Play(3000, 0.1);
  ASSERT_EQ(host.tones.size(), 20u);
  for (size_t i = 0; i < host.tones.size(); ++i) {
    EXPECT_NEAR(host.tones[i].start, static_cast<double>(i) * 0.1 * kTick, 1e-9);
    EXPECT_NEAR(host.tones[i].seconds, 0.1 * kTick, 1e-12) << "fractions of a tick are kept";
  }
  EXPECT_GE(host.Now(), 2 * kTick);
  EXPECT_LT(host.Now(), 2 * kTick + host.idleStep + 1e-9);
}

TEST(ToneQueue, ForegroundToneAfterAPauseStartsWhenPlayed) {
  ScriptedHost host;
  ToneQueue q(host);
  q.Play(900, 1);
  while (host.Now() < 1.0) host.Idle();
  q.Play(0, 1);  // a rest is a tone of 0 Hz
  ASSERT_EQ(host.tones.size(), 2u);
  // Play returned after the rest had ended, so its start lies one tick back from the clock, give
  // or take an idle step.
  EXPECT_NEAR(host.tones[1].start, host.Now() - kTick, host.idleStep);
  EXPECT_GE(host.tones[1].start, 1.0);
  EXPECT_EQ(host.tones[1].hz, 0);
}

TEST(ToneQueue, BackgroundToneAfterTheQueueDrainedStartsNow) {
  ScriptedHost host;
  ToneQueue q(host);
  q.SetBackground(true);
  q.Play(440, 1);
  while (host.Now() < 0.5) host.Idle();
  double now = host.Now();
  q.Play(440, 1);
  // The first tone ended after one tick, about 0.055 s, so the new one takes the clock's time and
  // not the old queue end.
  EXPECT_EQ(host.tones[1].start, now);
}

TEST(ToneQueue, NothingForEmptyOrBrokenDurations) {
  ScriptedHost host;
  ToneQueue q(host);
  q.Play(440, 0);
  q.Play(440, -3);
  q.PlayNote(440, 0, 0);
  EXPECT_TRUE(host.tones.empty());
  EXPECT_EQ(host.Now(), 0);
}

}  // namespace
}  // namespace tarn
