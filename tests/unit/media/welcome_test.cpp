/*
 * Runs PlayWelcome on simulated time and checks the music against the texts shown with it.
 * WatchingHost sits between the sound code and ScriptedHost: as each tone is queued it notes the
 * pitch, the schedule, the current text of row 20 and the clock. The tests then compare that log
 * with a table of messages and note counts, and with the length worked out from the tempos. Others
 * script keys or mouse events ahead of the call, because PlayWelcome returns only when it is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/keys.h"
#include "media/welcome.h"
#include "pc/pc.h"
#include "sound/sound.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Notes each tone with what row 20 showed and the time when it was queued.
class WatchingHost : public ScriptedHost {
 public:
  // start is when the tone is due to sound, at is when it was handed over; with background music
  // the second can be well before the first.
  struct Queued {
    double hz, start, seconds;
    std::string text;
    double at;
  };
  std::vector<Queued> queued;
  void Tone(double hz, double start, double seconds) override {
    ScriptedHost::Tone(hz, start, seconds);
    queued.push_back({hz, start, seconds, Trim(Screen().Text(20, 1, 80)), Now()});
  }
  // Drops the silent entries, whose pitch is not above 0 Hz; they stay in queued because the gap
  // check needs them.
  std::vector<Queued> Notes() const {
    std::vector<Queued> n;
    for (const auto& q : queued)
      if (q.hz > 0) n.push_back(q);
    return n;
  }
};

// Each message, and the sounding notes queued while it is shown.
const std::vector<std::pair<std::string, int>> kMessages = {
    {"Welcome to the TARNVIK DOOR SYSTEM!", 5 * 16},
    {"The EASY way to manage TARNVIK DOORS...", 3 * 16},
    {"Works with GAP, Wildcat, PCBoard, Spitfire, WWIV, RBBS, and more...", 3 * 16},
    {"The TARNVIK DOOR SYSTEM supports your CDROM Drive...", 3 * 16},
    {"and the filebases used by the DISCWICK CDROM manager...", 3 * 16},
    {"All Tarnvik Doors use a SINGLE configuration file...", 4 * 16},
    {"Once you configure TARNVIK, you never have to do it again!", 3 * 16},
    {"The TARNVIK DOOR SYSTEM adds new doors automatically for you...", 3 * 16},
    {"It's easy to modify your Tarnvik Door settings...", 3 * 16},
    {"Configure COM PORTS, EXTERNAL PROTOCOLS, BBS SETUPS, and more...", 3 * 16},
    {"The TARNVIK DOOR SYSTEM is the smart way to go!", 16 + 17},
};
// The counts above add up to 33 strings of 16, one more string of 16 and a final 17: 561 notes in
// all.
constexpr size_t kAllNotes = 34 * 16 + 17;

TEST(PlayWelcome, MessagesAndStringsInTheirOrder) {
  WatchingHost host;
  tarn::Pc pc(host);
  tarn::Sound sound(host);
  sound.tones.SetBackground(true);  // as the main menu leaves it
  PlayWelcome(pc, sound);
  auto notes = host.Notes();
  ASSERT_EQ(notes.size(), kAllNotes);
  size_t i = 0;
  for (const auto& [text, count] : kMessages) {
    for (int k = 0; k < count; ++k, ++i) ASSERT_EQ(notes[i].text, text) << "note " << i;
  }
  EXPECT_EQ(Trim(test::RowText(host.Screen(), 20)), kMessages.back().first) << "the last text stays";
}

TEST(PlayWelcome, TheTuneLastsAboutSixtyEightSecondsAndEndsOnAWholeNoteC) {
  WatchingHost host;
  tarn::Pc pc(host);
  tarn::Sound sound(host);
  sound.tones.SetBackground(true);
  PlayWelcome(pc, sound);
  const auto& q = host.queued;
  ASSERT_FALSE(q.empty());
  // Each tone must begin where the one before it stops, rests included, so a gap or an overlap
  // shows up at once.
  for (size_t i = 1; i < q.size(); ++i) ASSERT_NEAR(q[i].start, q[i - 1].start + q[i - 1].seconds, 1e-9);
  double length = q.back().start + q.back().seconds - q.front().start;
  // A whole note lasts 240 / tempo seconds: 33 of them at 132 take 60 s, one at 105 takes 2.286 s
  // and two at 90 take 5.333 s, 67.62 s together.
  EXPECT_NEAR(length, 33 * 240.0 / 132 + 240.0 / 105 + 2 * 240.0 / 90, 1e-6);
  EXPECT_NEAR(length, 68, 0.5);
  const auto last = host.Notes().back();
  EXPECT_EQ(last.hz, 262);                    // C of octave 2
  EXPECT_NEAR(last.seconds, 2.0, 1e-9);       // 3/4 of 240/90 s: staccato
  EXPECT_NEAR(q.back().seconds, 2.0 / 3, 1e-9);  // and its silent rest
  // The texts ran ahead of the music by no more than the queue holds.
  EXPECT_GT(q.back().start + q.back().seconds, host.Now() + 2.5);
  EXPECT_EQ(sound.music.tempo, 90);
  EXPECT_EQ(sound.music.length, 16);
  EXPECT_EQ(sound.music.articulation, 6);
  EXPECT_TRUE(sound.tones.Background());
}

TEST(PlayWelcome, AKeyEndsItAtOnceAndIsConsumedWhileQueuedNotesPlayOn) {
  WatchingHost host;
  // Both keys arrive at the same moment; x ends the welcome and y must still be waiting
  // afterwards.
  host.At(20.0).Key('x', ScanCodeFor('x')).Key('y', ScanCodeFor('y'));
  tarn::Pc pc(host);
  tarn::Sound sound(host);
  sound.tones.SetBackground(true);
  PlayWelcome(pc, sound);
  // One string lasts 240 / 132 = 1.82 s, so the call must be back before 21.82 s.
  EXPECT_LT(host.Now(), 20.0 + 240.0 / 132) << "within one string of the key";
  auto notes = host.Notes();
  EXPECT_LT(notes.size(), kAllNotes);
  int after = 0;
  for (const auto& n : notes) after += n.at > 20.0;
  EXPECT_LE(after, 16) << "only the string being queued is finished";
  double musicEnd = host.queued.back().start + host.queued.back().seconds;
  EXPECT_GT(musicEnd, host.Now() + 1.0) << "queued notes are not withdrawn";
  auto k = host.ReadKey();
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->ascii, 'y') << "the key that ended the welcome was consumed";
  EXPECT_NE(Trim(test::RowText(host.Screen(), 20)), kMessages.back().first);
}

TEST(PlayWelcome, AKeyHeldAtTheStartEndsItAfterTheFirstText) {
  WatchingHost host;
  host.Key(13, kScanEnter);
  tarn::Pc pc(host);
  tarn::Sound sound(host);
  sound.tones.SetBackground(true);
  PlayWelcome(pc, sound);
  EXPECT_TRUE(host.queued.empty());
  EXPECT_EQ(Trim(test::RowText(host.Screen(), 20)), kMessages.front().first);
  EXPECT_EQ(host.Screen().Text(20, 23, 7), "Welcome") << "centred on column 40 (visible width 34)";
  EXPECT_FALSE(host.KeyWaiting());
}

TEST(PlayWelcome, NeitherAClickNorSoundOffStopsTheMusic) {
  WatchingHost host;
  host.At(5.0).Click(10, 40).At(30.0).Button(1);
  tarn::Pc pc(host);
  tarn::Sound sound(host);
  pc.MousePresent = 1;
  sound.SoundOff = 1;
  sound.tones.SetBackground(true);
  PlayWelcome(pc, sound);
  EXPECT_EQ(host.Notes().size(), kAllNotes);
  // Confirms that the mouse events were used up, so the full note count was reached in spite of
  // them.
  EXPECT_TRUE(host.ScriptDone());
}

}  // namespace
}  // namespace tarn
