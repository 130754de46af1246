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

}  // namespace

void PlaySoundEffect(Sound& sound, int effect) {
  if (sound.SoundOff) return;
  ToneQueue& q = sound.tones;
  switch (effect) {
    case 1:
      for (int f = 10000; f >= 500; f -= 500) q.Play(f, 0.2);
      break;
    case 2:
      FloatLoop(10.2f, 8.2f, -0.2f, [&](double x) {
        q.Play(Hz(25 * std::tan(x) + 900), 0.8);
        q.Play(Hz(50 * std::sin(x) + 1000), 0.4);
      });
      break;
    case 3:
      FloatLoop(10.2f, 8.2f, -0.2f, [&](double x) {
        q.Play(Hz(10 * std::tan(x) + 360), 0.8);
        q.Play(Hz(20 * std::sin(x) + 400), 0.4);
      });
      break;
    case 4:
      FloatLoop(10.8f, 8.0f, -0.1f, [&](double x) { q.Play(Hz(25 * std::tan(x) + 1250), 0.4); });
      break;
    case 5:
      for (int i = 0; i < 10; ++i) {
        q.Play(1195, 0.4);
        q.Play(2571, 0.4);
      }
      break;
    case 6:
      for (int i = 0; i < 3; ++i) {
        q.Play(550, 9);
        q.Play(400, 9);
      }
      break;
    case 7:
      FloatLoop(3.0f, 9.0f, 0.2f, [&](double x) {
        q.Play(Hz(x * x * x * x + 120), 0.1);
        q.Play(0, 0.1);
      });
      break;
    case 8:
      FloatLoop(9.0f, 3.0f, -0.1f, [&](double x) {
        q.Play(Hz(x * x * x * x + 120), 0.1);
        q.Play(0, 0.1);
      });
      break;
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
