#include "sound/sound_effects.h"

#include <cmath>

#include "sound/sound.h"

namespace tarn {
namespace {

// Frequencies from formulas: nearest whole hertz, halves to the even neighbour.
double Hz(double f) { return std::nearbyint(f); }

// A loop over a 32-bit float counter: each step's sum is rounded to float
// precision, and the loop runs while the counter has not passed the end. The
// step counts of the sweeps (effect 4's 28, ending near 8.1) follow from this.
template <class Body>
void FloatLoop(float from, float to, float step, Body body) {
  for (float x = from; step > 0 ? x <= to : x >= to; x = static_cast<float>(x + step)) body(static_cast<double>(x));
}

// Two tones a step over x from 10.2 down to 8.2: a tangent's and a sine's,
// each scale * f(x) + base.
void TangentSineSweep(ToneQueue& q, double tanScale, double tanBase, double sinScale, double sinBase) {
  FloatLoop(10.2f, 8.2f, -0.2f, [&](double x) {
    q.Play(Hz(tanScale * std::tan(x) + tanBase), 0.8);
    q.Play(Hz(sinScale * std::sin(x) + sinBase), 0.4);
  });
}

// x^4 + 120 hertz over x, each tone followed by a rest as long.
void QuarticSweep(ToneQueue& q, float from, float to, float step) {
  FloatLoop(from, to, step, [&](double x) {
    q.Play(Hz(x * x * x * x + 120), 0.1);
    q.Play(0, 0.1);
  });
}

// Two tones in turn, `times` times.
void Alternate(ToneQueue& q, int times, double first, double second, double ticks) {
  for (int i = 0; i < times; ++i) {
    q.Play(first, ticks);
    q.Play(second, ticks);
  }
}

}  // namespace

void PlaySoundEffect(Sound& sound, int effect) {
  if (sound.SoundOff) return;
  ToneQueue& q = sound.tones;
  switch (effect) {
    case 1:
      for (int f = 10000; f >= 500; f -= 500) q.Play(f, 0.2);
      break;
    case 2: TangentSineSweep(q, 25, 900, 50, 1000); break;
    case 3: TangentSineSweep(q, 10, 360, 20, 400); break;
    case 4:
      FloatLoop(10.8f, 8.0f, -0.1f, [&](double x) { q.Play(Hz(25 * std::tan(x) + 1250), 0.4); });
      break;
    case 5: Alternate(q, 10, 1195, 2571, 0.4); break;
    case 6: Alternate(q, 3, 550, 400, 9); break;
    case 7: QuarticSweep(q, 3.0f, 9.0f, 0.2f); break;
    case 8: QuarticSweep(q, 9.0f, 3.0f, -0.1f); break;
    case 9:
      for (int m = 40; m >= 15; --m)
        for (int k = 90; k >= 50; k -= 10) q.Play(k * m, 0.1);
      break;
    case 10:
      for (int i = 1; i <= 10; ++i) {
        q.Play(1195 - 50 * i, 0.3);
        q.Play(1195 + 50 * i, 0.3);
      }
      break;
    case 11:
      for (int i = 0; i <= 150; i += 10) {
        q.Play(1295 - i, 0.4);
        q.Play(1095 + i, 0.4);
      }
      break;
    case 12:
      for (int i = 1; i <= 20; ++i) {
        q.Play(50 * i, 0.1);
        q.Play(100 * i, 0.1);
        q.Play(150 * i, 0.1);
      }
      break;
    default: break;  // numbers outside 1-12 are ignored
  }
}

}  // namespace tarn
