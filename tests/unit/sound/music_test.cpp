/*
 * Checks the path from a music string to sound: semitones become whole hertz, ParseMusic turns
 * text into timed events while updating the caller's MusicState, and PlayMusic hands the result to
 * the tone queue. Octave, length, tempo and articulation live in that state and carry from one
 * string to the next, so a string's notes depend on what was parsed before it. Event times are in
 * ticks, 18.2 to the second, whereas the scripted host records tones in seconds. A string that
 * can't be read to its end keeps the notes and settings that came before the fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/music.h"
#include "sound/sound.h"
#include "support/scripted_host.h"

namespace tarn {
namespace {

// Rounding happens once, after all the halvings. B# of octave 2 shows it: 8372 halved four times
// is 523.25, giving 523, while rounding at every halving would pass through 1047 and 523.5 and end
// at 524. An octave outside 0 to 6 or a semitone above 12 gives 0.
TEST(NoteFrequency, OctaveSixValuesHalvedAndRoundedHalfUp) {
  struct Case {
    int octave, semitone, hz;
  } cases[] = {
      {2, 9, 440},    // A of octave 2
      {2, 0, 262},    // 261.625
      {0, 7, 98},     // G of octave 0
      {6, 0, 4186},   {6, 11, 7902},
      {4, 0, 1047},   // 1046.5: a half goes up
      {4, 3, 1245},   // 1244.5
      {5, 0, 2093},   {3, 10, 932},  // 932.375
      {1, 6, 185},    // F# 185.0
      {0, 0, 65},     // 65.4
      {6, 12, 8372},  // B# is the next octave's C
      {2, 12, 523},   // 523.25
      {7, 0, 0},      {-1, 0, 0}, {3, 13, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoteFrequency(c.octave, c.semitone), c.hz) << "octave " << c.octave << " semitone " << c.semitone;
}

// An expected note, with its sounding part and the silence after it both in ticks.
struct Note {
  int hz;
  double sound, rest;
};

// One sixteenth at T132 is 240 / (132 * 16) s = 2.0682 ticks.
constexpr double kSixteenthT132 = 18.2 * 240.0 / (132 * 16);

// One parse: the state going in, the text, and what must come out. The notes leave out the event
// that switches to background, which is reported through its own flag, and the state after is
// checked for unreadable strings too.
struct ParseCase {
  const char* name;
  MusicState before;
  const char* text;
  std::vector<Note> notes;
  bool background;
  bool complete;
  MusicState after;
};

// The articulation is the number of eighths of a note's length that sound: 6 gives 0.75 sound and
// 0.25 rest, 7 gives 7/8 and 1/8, and 8 leaves no rest.
MusicState State(int octave, int length, int tempo, int articulation) {
  MusicState s;
  s.octave = octave;
  s.length = length;
  s.tempo = tempo;
  s.articulation = articulation;
  return s;
}

// The table relies on these starting values being octave 4, length 4, tempo 120 and articulation
// 7. A quarter note then lasts 18.2 * 240 / (120 * 4) = 9.1 ticks, the figure used in many rows.
const MusicState kDefault{};
const MusicState kTune = State(4, 16, 132, 6);  // after "MBL16T132MS"

TEST(ParseMusic, Table) {
  const double s16 = kSixteenthT132;
  const ParseCase cases[] = {
      {"settings only", kDefault, "MBL16T132MS", {}, true, true, kTune},
      {"staccato sixteenths", kTune, "O2CEG",
       {{262, s16 * 0.75, s16 * 0.25}, {330, s16 * 0.75, s16 * 0.25}, {392, s16 * 0.75, s16 * 0.25}},
       false, true, State(2, 16, 132, 6)},
      {"normal articulation is 7/8", kDefault, "MNL4T120O2A", {{440, 9.1 * 7 / 8, 9.1 / 8}}, false, true,
       State(2, 4, 120, 7)},
      {"legato sounds the whole note", kDefault, "MLT120O2A", {{440, 9.1, 0}}, false, true, State(2, 4, 120, 8)},
      {"a note's own length", kDefault, "T120O2C1D8", {{262, 36.4 * 7 / 8, 36.4 / 8}, {294, 4.55 * 7 / 8, 4.55 / 8}},
       false, true, State(2, 4, 120, 7)},
      {"sharp then length", kTune, "O1F#4", {{185, 18.2 * 240 / (132 * 4) * 0.75, 18.2 * 240 / (132 * 4) * 0.25}},
       false, true, State(1, 16, 132, 6)},
      {"the tune's closing whole note", State(2, 16, 132, 6), "T090C1",
       {{262, 18.2 * 240 / 90 * 0.75, 18.2 * 240 / 90 * 0.25}}, false, true, State(2, 16, 90, 6)},
      {"leading zeros", kDefault, "T090L08O02B",
       {{494, 18.2 * 240 / (90 * 8) * 7 / 8, 18.2 * 240 / (90 * 8) / 8}}, false, true, State(2, 8, 90, 7)},
      {"blanks are ignored", kDefault, "O2 A", {{440, 9.1 * 7 / 8, 9.1 / 8}}, false, true, State(2, 4, 120, 7)},
      // Unreadable strings: what came before stands, the rest is skipped.
      {"octave out of range", kDefault, "O7C", {}, false, false, kDefault},
      {"unknown command", kDefault, "O3CXD", {{523, 9.1 * 7 / 8, 9.1 / 8}}, false, false, State(3, 4, 120, 7)},
      {"settings before the fault persist", kDefault, "O3L8ZO5", {}, false, false, State(3, 8, 120, 7)},
      {"length 0", kDefault, "L0C", {}, false, false, kDefault},
      {"length 65", kDefault, "L65C", {}, false, false, kDefault},
      {"tempo too slow", kDefault, "T31C", {}, false, false, kDefault},
      {"tempo too fast", kDefault, "T256C", {}, false, false, kDefault},
      {"huge number", kDefault, "T99999999999999999999C", {}, false, false, kDefault},
      {"L without number", kDefault, "LC", {}, false, false, kDefault},
      {"unknown M", kDefault, "MZC", {}, false, false, kDefault},
      {"M at the end", kDefault, "M", {}, false, false, kDefault},
      {"note length 0", kDefault, "C0D", {}, false, false, kDefault},
      {"lower case", kDefault, "c", {}, false, false, kDefault},
      {"a lone sharp", kDefault, "#", {}, false, false, kDefault},
      {"empty", kDefault, "", {}, false, true, kDefault},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ParseMusic changes the state it is given, so each row works on a copy.
    MusicState st = c.before;
    MusicParse p = ParseMusic(st, c.text);
    EXPECT_EQ(p.complete, c.complete);
    // A command that fails leaves its setting as it was, but earlier ones stay: O3L8ZO5 ends with
    // octave 3 and length 8, and the O5 behind the fault is never applied.
    EXPECT_EQ(st, c.after);
    bool background = false;
    std::vector<Note> notes;
    for (const MusicEvent& e : p.events) {
      // A background event carries no note, so it must not be counted among the tones.
      if (e.background)
        background = true;
      else
        notes.push_back({e.hz, e.soundTicks, e.restTicks});
    }
    EXPECT_EQ(background, c.background);
    // Stops here on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(notes.size(), c.notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].hz, c.notes[i].hz) << "note " << i;
      EXPECT_NEAR(notes[i].sound, c.notes[i].sound, 1e-9) << "note " << i;
      EXPECT_NEAR(notes[i].rest, c.notes[i].rest, 1e-9) << "note " << i;
    }
  }
}

TEST(ParseMusic, SixteenSixteenthsAtT132LastAboutOnePointEightTwoSeconds) {
  MusicState st;
  // Parsed just for the settings it leaves in the state; the string of notes below sets nothing
  // but octaves.
  ParseMusic(st, "MBL16T132MS");
  MusicParse p = ParseMusic(st, "O2CEGO3CEO2GO3CEO2CEGO3CEO2GO3CE");
  ASSERT_TRUE(p.complete);
  // Octave changes make no events, and a note's rest is part of its own event, so sixteen letters
  // give sixteen events.
  ASSERT_EQ(p.events.size(), 16u);
  double ticks = 0;
  for (const auto& e : p.events) ticks += e.soundTicks + e.restTicks;
  EXPECT_NEAR(ticks / 18.2, 16 * 240.0 / (132 * 16), 1e-9);
  EXPECT_NEAR(ticks / 18.2, 1.818, 0.001);
}

TEST(PlayMusic, QueuesNotesWithTheirRestsAndKeepsSettingsInTheRun) {
  ScriptedHost host;
  tarn::Sound sound(host);
  EXPECT_FALSE(sound.tones.Background());
  PlayMusic(sound, "MBL16T132MS");
  EXPECT_TRUE(sound.tones.Background());
  EXPECT_TRUE(host.tones.empty());
  PlayMusic(sound, "O2A");
  PlayMusic(sound, "B");  // octave, length, tempo and articulation carried over
  // Two notes make four tones, since each staccato note is sent as a sound followed by a rest of 0
  // Hz.
  ASSERT_EQ(host.tones.size(), 4u);
  // The full length in seconds, about 0.1136: 0.0852 of sound and 0.0284 of rest.
  const double note = 240.0 / (132 * 16);
  EXPECT_EQ(host.tones[0].hz, 440);
  EXPECT_NEAR(host.tones[0].seconds, note * 0.75, 1e-9);
  EXPECT_EQ(host.tones[1].hz, 0);
  EXPECT_NEAR(host.tones[1].start, note * 0.75, 1e-9);
  EXPECT_NEAR(host.tones[1].seconds, note * 0.25, 1e-9);
  EXPECT_EQ(host.tones[2].hz, 494);
  EXPECT_NEAR(host.tones[2].start, note, 1e-9);
  EXPECT_EQ(host.Now(), 0) << "background music does not wait";
}

// Q stops the first string after the A, so its B is never heard. The octave set before the fault
// still holds, which is why the C of the next string is 262 Hz.
TEST(PlayMusic, AnUnreadableStringPlaysUpToTheFaultAndTheNextStringStillPlays) {
  ScriptedHost host;
  tarn::Sound sound(host);
  PlayMusic(sound, "MBO2AQ!B");
  PlayMusic(sound, "C");
  ASSERT_EQ(host.tones.size(), 4u);
  EXPECT_EQ(host.tones[0].hz, 440);
  EXPECT_EQ(host.tones[2].hz, 262);
}

}  // namespace
}  // namespace tarn
