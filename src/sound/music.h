#pragma once
// The music-macro notation of the program's tunes: MB, MS, MN, ML, Ln, Tn, On
// and the notes A to G with an optional # and an optional length. The parser
// is pure: a string and the settings left by the strings before it become a
// list of notes; PlayMusic queues them on the tone queue.
#include <string_view>
#include <vector>

namespace tarn {

struct Sound;

// Settings that persist from one string to the next.
struct MusicState {
  int octave = 4;        // O0-O6
  int length = 4;        // L1-L64: notes are 1/length of a whole note
  int tempo = 120;       // T32-T255: quarter notes per minute
  int articulation = 7;  // eighths of a note that sound: MS 6, MN 7, ML 8
  bool operator==(const MusicState&) const = default;
};

struct MusicEvent {
  bool background = false;  // MB: switch the queue to background playback
  int hz = 0;
  double soundTicks = 0;  // timer ticks (1/18.2 s), fractions kept
  double restTicks = 0;   // the silent rest of the note after its sound
};

struct MusicParse {
  std::vector<MusicEvent> events;
  // False when the string held something unreadable; everything from there
  // on was skipped, everything before it stands (notes and settings).
  bool complete = true;
};

MusicParse ParseMusic(MusicState& state, std::string_view text);

// Frequency of a note in whole hertz: octave 0-6, semitone 0 (C) to 12 (B#,
// the next octave's C). Octave 6's whole-hertz values halved per octave below,
// rounded to the nearest, halves up.
int NoteFrequency(int octave, int semitone);

// Parses with the settings left by the strings before and queues the notes.
// The welcome's music plays whatever SoundOff says.
void PlayMusic(Sound& sound, std::string_view text);

}  // namespace tarn
