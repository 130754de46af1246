/*
 * Turns music-macro text into note events and queues them for playback. ParseMusic reads one
 * character at a time and updates the caller's MusicState, so octave, length, tempo and
 * articulation carry over to the next string. PlayMusic passes the events to the tone queue in
 * order.
 */
#include "sound/music.h"

#include "sound/sound.h"
#include "sound/tone_queue.h"

namespace tarn {
namespace {

constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of each letter A to G above C.
constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};

// A cursor over text it does not own. Peek and Next give a zero character at the end, which
// matches no command or digit, so the parser needs no end checks of its own.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool Done() const { return i_ >= s_.size(); }
  char Peek() const { return Done() ? '\0' : s_[i_]; }
  char Next() { return Done() ? '\0' : s_[i_++]; }
  bool IsDigit() const { return Peek() >= '0' && Peek() <= '9'; }
  // A decimal number; -1 when none. Long numbers saturate (all are out of range).
  int Number() {
    if (!IsDigit()) return -1;
    long v = 0;
    while (IsDigit()) {
      v = v * 10 + (Next() - '0');
      if (v > 100000) v = 100000;
    }
    return static_cast<int>(v);
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

int NoteFrequency(int octave, int semitone) {
  if (!InRange(octave, 0, 6) || !InRange(semitone, 0, 12)) return 0;
  int v = semitone == 12 ? 2 * kOctave6[0] : kOctave6[semitone];
  int shift = 6 - octave;
  if (shift == 0) return v;
  // Adding half the divisor rounds halves up: C in octave 4 is (4186 + 2) >> 2 = 1047.
  return (v + (1 << (shift - 1))) >> shift;
}

MusicParse ParseMusic(MusicState& st, std::string_view text) {
  MusicParse out;
  Reader r(text);
  auto fail = [&out] {
    out.complete = false;
    return out;
  };
  while (!r.Done()) {
    char c = r.Next();
    if (c == ' ') continue;  // blanks separate nothing
    if (c >= 'A' && c <= 'G') {
      // A sharp simply adds one, so B# becomes semitone 12, which NoteFrequency accepts.
      int semi = kLetter[c - 'A'];
      if (r.Peek() == '#') {
        r.Next();
        ++semi;
      }
      // A length written after the note holds for that note only; st.length stays.
      int len = st.length;
      if (r.IsDigit()) {
        len = r.Number();
        if (!InRange(len, 1, 64)) return fail();
      }
      // A note of length 1/len lasts 240 / (tempo * len) seconds.
      double ticks = kTicksPerSecond * 240.0 / (static_cast<double>(st.tempo) * len);
      // At tempo 120 and length 4 a note lasts half a second, about 9.1 ticks; articulation 7
      // sounds 7/8 of that and rests for the remainder.
      MusicEvent e;
      e.hz = NoteFrequency(st.octave, semi);
      e.soundTicks = ticks * st.articulation / 8.0;
      e.restTicks = ticks - e.soundTicks;
      out.events.push_back(e);
      continue;
    }
    switch (c) {
      case 'M': {
        char m = r.Next();
        if (m == 'B') {
          // Queued as an event to keep its place among the notes; the other M commands only change
          // the state.
          MusicEvent e;
          e.background = true;
          out.events.push_back(e);
        } else if (m == 'S') {
          st.articulation = 6;
        } else if (m == 'N') {
          st.articulation = 7;
        } else if (m == 'L') {
          st.articulation = 8;
        } else {
          return fail();
        }
        break;
      }
      case 'L': {
        // A missing number reads as -1 and fails the range check, as in "L 4", where the blank
        // comes first. The old length then stands.
        int n = r.Number();
        if (!InRange(n, 1, 64)) return fail();
        st.length = n;
        break;
      }
      case 'T': {
        int n = r.Number();
        if (!InRange(n, 32, 255)) return fail();
        st.tempo = n;
        break;
      }
      case 'O': {
        int n = r.Number();
        if (!InRange(n, 0, 6)) return fail();
        st.octave = n;
        break;
      }
      default: return fail();
    }
  }
  return out;
}

// Notes read before an unreadable character are still queued.
void PlayMusic(Sound& sound, std::string_view text) {
  MusicParse p = ParseMusic(sound.music, text);
  for (const MusicEvent& e : p.events) {
    if (e.background)
      sound.tones.SetBackground(true);
    else
      sound.tones.PlayNote(e.hz, e.soundTicks, e.restTicks);
  }
}

}  // namespace tarn
