#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_out.h"
#include "sound/sound.h"
#include "sound/sound_effects.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct Wav {
  bool ok = false;
  uint32_t riffSize = 0, dataSize = 0, rate = 0;
  uint16_t format = 0, channels = 0, bits = 0;
  size_t fileSize = 0;
  std::vector<int16_t> samples;
};

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

Wav ReadWav(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  Wav w;
  w.fileSize = s.size();
  if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(8, 8, "WAVEfmt ") || s.compare(36, 4, "data")) return w;
  w.riffSize = U32(s, 4);
  w.format = U16(s, 20);
  w.channels = U16(s, 22);
  w.rate = U32(s, 24);
  w.bits = U16(s, 34);
  w.dataSize = U32(s, 40);
  for (size_t i = 44; i + 1 < s.size() && i < 44 + w.dataSize; i += 2) w.samples.push_back(static_cast<int16_t>(U16(s, i)));
  w.ok = true;
  return w;
}

using test::TempDir;

std::unique_ptr<AudioOut> Open(const std::string& setting, double* clock) {
  return OpenAudioOut(
      [setting](const std::string& name) -> std::optional<std::string> {
        if (name == "TARNVIK_AUDIO") return setting;
        return std::nullopt;
      },
      [clock] { return *clock; });
}

int RisingEdges(const std::vector<int16_t>& v, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to && i < v.size(); ++i)
    if (v[i - 1] <= 0 && v[i] > 0) ++n;
  return n;
}

// Stretches of sound (first sample, one past the last) split at silences of
// at least `gap` samples.
std::vector<std::pair<size_t, size_t>> Stretches(const std::vector<int16_t>& v, size_t gap) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t quiet = gap;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == 0) {
      ++quiet;
      continue;
    }
    if (quiet >= gap) out.push_back({i, i + 1});
    out.back().second = i + 1;
    quiet = 0;
  }
  return out;
}

TEST(WavAudio, WritesTonesAtTheirHostTimes) {
  TempDir dir;
  double clock = 10.0;  // the file's sample 0
  {
    auto out = Open("wav:" + (dir.path / "out.wav").string(), &clock);
    out->Tone(1000, 11.0, 0.5);
    out->Tone(0, 11.5, 0.25);
    out->Tone(440, 11.75, 0.25);
  }
  Wav w = ReadWav(dir.path / "out.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.format, 1);
  EXPECT_EQ(w.channels, 1);
  EXPECT_EQ(w.rate, 48000u);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.dataSize, w.fileSize - 44);
  EXPECT_EQ(w.riffSize, w.fileSize - 8);
  EXPECT_EQ(w.samples.size(), 48000u * 2) << "to the end of the last tone";
  auto s = Stretches(w.samples, 100);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], std::make_pair(size_t{48000}, size_t{72000}));
  EXPECT_EQ(s[1], std::make_pair(size_t{84000}, size_t{96000}));
  EXPECT_NEAR(RisingEdges(w.samples, s[0].first, s[0].second), 500, 1);
  EXPECT_NEAR(RisingEdges(w.samples, s[1].first, s[1].second), 110, 1);
}

TEST(WavAudio, TheFileIsReadableWhileTheProgramRuns) {
  TempDir dir;
  double clock = 0;
  auto out = Open("wav:" + (dir.path / "live.wav").string(), &clock);
  out->Tone(500, 0.0, 0.1);
  out->Tone(600, 1.0, 0.1);  // everything before this tone is final
  Wav w = ReadWav(dir.path / "live.wav");
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.dataSize, w.fileSize - 44);
  EXPECT_EQ(w.samples.size(), 48000u);
  EXPECT_NEAR(RisingEdges(w.samples, 0, 4800), 50, 1);
}

// The queue's timing end to end: an effect played on the scripted host, its
// recorded tones written to a WAV, measured as a listener would.
TEST(WavAudio, EffectSixFromTheQueueMeasuresAsSixToneOfNineTicks) {
  TempDir dir;
  ScriptedHost host;
  tarn::Sound sound(host);
  PlaySoundEffect(sound, 6);
  double clock = 0;
  {
    auto out = Open("wav:" + (dir.path / "fx6.wav").string(), &clock);
    for (const auto& t : host.tones) out->Tone(t.hz, t.start, t.seconds);
  }
  Wav w = ReadWav(dir.path / "fx6.wav");
  ASSERT_TRUE(w.ok);
  const double tone = 9 / 18.2 * 48000;  // 23736.3 samples
  EXPECT_NEAR(static_cast<double>(w.samples.size()), 6 * tone, 1.0);
  auto s = Stretches(w.samples, 50);
  ASSERT_EQ(s.size(), 1u) << "six tones back to back";
  for (int i = 0; i < 6; ++i) {
    size_t a = static_cast<size_t>(i * tone + 0.5), b = static_cast<size_t>((i + 1) * tone + 0.5);
    EXPECT_NEAR(RisingEdges(w.samples, a, b), (i % 2 ? 400 : 550) * 9 / 18.2, 1.5) << "tone " << i;
  }
}

TEST(AudioOut, OffUnknownOrUnwritableMeansSilenceWithoutAnError) {
  TempDir dir;
  double clock = 0;
  const std::vector<std::string> settings = {"off", "OFF", "mute", "wav:",
                                             "wav:" + (dir.path / "no" / "such" / "dir.wav").string()};
  for (const std::string& setting : settings) {
    auto out = Open(setting, &clock);
    ASSERT_TRUE(out) << setting;
    out->Tone(440, 0, 0.1);
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

bool SdlHasDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::string(SDL_GetAudioDriver(i)) == name) return true;
  return false;
}

double Steady() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The SDL output through SDL's own "disk" driver, which writes what the
// device would play to a file: the tone arrives whole, at its frequency.
TEST(SdlAudio, RendersThroughSdlsCallback) {
  if (!SdlHasDriver("disk")) GTEST_SKIP() << "SDL has no disk driver here";
  TempDir dir;
  std::string raw = (dir.path / "device.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  {
    auto out = OpenAudioOut([](const std::string&) { return std::optional<std::string>(); }, Steady);
    // Sent at once: the device is still opening, the tone waits for it.
    out->Tone(1000, Steady(), 0.1);
  }  // the destructor lets it play out
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(raw, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  std::vector<int16_t> v(bytes.size() / 2);
  std::memcpy(v.data(), bytes.data(), v.size() * 2);
  auto s = Stretches(v, 100);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].second - s[0].first, 4800u);
  EXPECT_NEAR(RisingEdges(v, s[0].first, s[0].second), 100, 1);
}

TEST(SdlAudio, ADeviceThatDoesNotOpenIsSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    auto out = OpenAudioOut([](const std::string&) { return std::optional<std::string>("sdl"); }, Steady);
    out->Tone(440, Steady(), 0.05);
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tarn
