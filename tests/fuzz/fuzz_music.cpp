// The music parser on arbitrary strings: it never crashes, keeps its settings
// in range and makes only playable notes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth.h"
#include "sound/music.h"

namespace {

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckState(const tarn::MusicState& s) {
  Check(s.octave >= 0 && s.octave <= 6);
  Check(s.length >= 1 && s.length <= 64);
  Check(s.tempo >= 32 && s.tempo <= 255);
  Check(s.articulation >= 6 && s.articulation <= 8);
}

}  // namespace

const std::vector<std::string>& FuzzSeeds() {
  // The last entries leave the ranges CheckState allows (O7, L0), overflow a number, or break off
  // after a bare M or #.
  static const std::vector<std::string> seeds = {
      "MBL16T132MS",
      "O2CEGO3CEO2GO3CEO2CEGO3CEO2GO3CE",
      "O1GA#O2EGO3C#O2EGO3C#O1GA#O2EGO3C#O2EGO3C#",
      "T090O0CBO2GBO3DFDO2BO3DO2BGBDFEDC1",
      "MLMNMSL64T255O6B#64",
      "T32L1O0C",
      "O7C", "L0", "T99999999999", "C#65", "M", "#",
  };
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tarn::MusicState state;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts from the first's settings
    tarn::MusicParse p = tarn::ParseMusic(state, text);
    CheckState(state);
    // At most one event per input byte, so empty input must give none.
    Check(p.events.size() <= size);
    tarn::SquareSynth synth;
    tarn::ToneTimeline timeline(synth);
    double t = 0;
    for (const tarn::MusicEvent& e : p.events) {
      // Background events are skipped before the checks and do not move t forward.
      if (e.background) continue;
      Check(e.hz >= 32 && e.hz <= 8372);
      Check(std::isfinite(e.soundTicks) && e.soundTicks > 0);
      Check(std::isfinite(e.restTicks) && e.restTicks >= 0);
      double seconds = (e.soundTicks + e.restTicks) / 18.2;
      // The slowest tempo, 32, gives 240 / 32 = 7.5 seconds as the longest event, rest included;
      // 1e-9 absorbs rounding.
      Check(seconds <= 240.0 / 32 + 1e-9);
      // Ticks divided by 18.2 are seconds: after an event of 9.1 ticks in all, t is 0.5 and the
      // last argument 24000.
      timeline.Add(e.hz, t, e.soundTicks / 18.2, static_cast<int64_t>(t * 48000));
      t += seconds;
    }
    int16_t buf[256];
    synth.Render(buf, 256);
  }
  return 0;
}
