#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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

TEST(AudioOut, OffOrUnknownIsSilenceAndAFileThatCannotBeMadeIsToldOnce) {
  TempDir dir;
  double clock = 0;
  const std::string unwritable = (dir.path / "no" / "such" / "dir.wav").string();
  const struct {
    std::string setting, note;
  } cases[] = {
      {"off", ""}, {"OFF", ""}, {"mute", ""}, {"wav:", ""},
      {"wav:" + unwritable, "sound not written: " + unwritable + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notes;
    {
      auto out = OpenAudioOut([&](const std::string& name) -> std::optional<std::string> {
        if (name == "TARNVIK_AUDIO") return c.setting;
        return std::nullopt;
      }, [&clock] { return clock; }, [&notes](const std::string& s) { notes.push_back(s); });
      ASSERT_TRUE(out) << c.setting;
      out->Tone(0, 0, 0.1);  // a rest asks for no sound
      EXPECT_TRUE(notes.empty()) << c.setting;
      out->Tone(440, 0.1, 0.1);
      out->Tone(440, 0.2, 0.1);
    }
    EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note}) << c.setting;
  }
  EXPECT_TRUE(fs::is_empty(dir.path));
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

double Steady() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Threads of this process now.
int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Waits (at most `seconds`) for `done`, looking every few milliseconds.
bool WaitUntil(const std::function<bool()>& done, double seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::vector<int16_t> RawSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  std::vector<int16_t> v(bytes.size() / 2);
  std::memcpy(v.data(), bytes.data(), v.size() * 2);
  return v;
}

// The SDL output as the program opens it (TARNVIK_AUDIO unset), SDL's own
// driver chosen through SDL_AUDIODRIVER; TARNVIK_SDL_LIBRARY from the
// process, so the whole suite can run with the library pointed at nothing.
struct SdlOut {
  std::vector<std::string> notes;
  std::unique_ptr<AudioOut> out;
  SdlOut(const char* driver, const std::string& library = "") {
    setenv("SDL_AUDIODRIVER", driver, 1);
    out = OpenAudioOut(
        [library](const std::string& name) -> std::optional<std::string> {
          if (name == "TARNVIK_SDL_LIBRARY" && !library.empty()) return library;
          const char* v = getenv(name.c_str());
          return v ? std::optional<std::string>(v) : std::nullopt;
        },
        Steady, [this](const std::string& s) { notes.push_back(s); });
  }
  ~SdlOut() {
    out.reset();
    unsetenv("SDL_AUDIODRIVER");
  }
  // Why it is silent, once it has tried (a tone sent): empty while it plays.
  std::string Silent() const { return notes.empty() ? "" : notes[0]; }
};

// Why SDL's `driver` plays nothing here (the library pointed at nothing,
// SDL built without it); empty when it plays.
std::string WhySilent(const char* driver) {
  SdlOut probe(driver);
  probe.out->Tone(1000, Steady(), 0.01);
  probe.out.reset();
  return probe.Silent();
}

// SDL's "disk" driver writes what the device would play to a file.
struct DiskDevice {
  TempDir dir;
  std::string raw = (dir.path / "device.raw").string();
  DiskDevice() { setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1); }
  ~DiskDevice() { unsetenv("SDL_DISKAUDIOFILE"); }
};

// The tone arrives whole through SDL's callback, at its frequency.
TEST(SdlAudio, RendersThroughSdlsCallback) {
  DiskDevice disk;
  std::string silent;
  {
    SdlOut sdl("disk");
    // Sent at once: the device is still opening, the tone waits for it.
    sdl.out->Tone(1000, Steady(), 0.1);
    sdl.out.reset();  // the destructor lets it play out
    silent = sdl.Silent();
  }
  if (!silent.empty()) GTEST_SKIP() << silent;
  std::vector<int16_t> v = RawSamples(disk.raw);
  auto s = Stretches(v, 100);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].second - s[0].first, 4800u);
  EXPECT_NEAR(RisingEdges(v, s[0].first, s[0].second), 100, 1);
}

// Idle means idle: the device and every thread of the output exist only
// while a tone is queued or playing, and the next tone opens it again, also
// one sent just before the output goes.
TEST(SdlAudio, TheDeviceClosesWhenTheQueueDrainsAndOpensForTheNextTone) {
  DiskDevice disk;
  if (std::string why = WhySilent("disk"); !why.empty()) GTEST_SKIP() << why;
  const int idle = Threads();
  SdlOut sdl("disk");
  sdl.out->Tone(0, Steady(), 1.0);
  EXPECT_EQ(Threads(), idle) << "a rest alone opens nothing";
  // Long enough that the count below is taken while it plays, on a
  // machine busy with the rest of the suite too.
  sdl.out->Tone(1000, Steady(), 0.3);
  EXPECT_GT(Threads(), idle) << "a tone opens the device";
  ASSERT_TRUE(WaitUntil([&] { return Threads() == idle; })) << "still " << Threads() - idle << " threads";
  auto first = Stretches(RawSamples(disk.raw), 100);
  ASSERT_EQ(first.size(), 1u) << "the tone was played before the device closed";
  EXPECT_EQ(first[0].second - first[0].first, 14400u);

  sdl.out->Tone(500, Steady(), 0.1);
  ASSERT_TRUE(WaitUntil([&] { return Threads() == idle; }));
  std::vector<int16_t> v = RawSamples(disk.raw);  // the device's file begins again on opening
  auto second = Stretches(v, 100);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].second - second[0].first, 4800u);
  EXPECT_NEAR(RisingEdges(v, second[0].first, second[0].second), 50, 1);
  EXPECT_TRUE(sdl.notes.empty());

  // Sent while it is closed, the output going at once (the farewell as the
  // program ends): the device that opens for it plays it whole first.
  sdl.out->Tone(250, Steady(), 0.1);
  sdl.out.reset();
  v = RawSamples(disk.raw);
  auto farewell = Stretches(v, 100);
  ASSERT_EQ(farewell.size(), 1u);
  EXPECT_EQ(farewell[0].second - farewell[0].first, 4800u);
  EXPECT_NEAR(RisingEdges(v, farewell[0].first, farewell[0].second), 25, 1);
}

// No library (or one that is not SDL2) or no device: silence, said once,
// nothing left running.
TEST(SdlAudio, AMissingLibraryOrDeviceIsSilenceToldOnce) {
  const int idle = Threads();
  const struct {
    const char* driver;
    std::string library, said;
  } cases[] = {
      {"dummy", "/nonexistent/libSDL2-2.0.so.0", "no sound: /nonexistent/libSDL2-2.0.so.0: cannot open shared object file"},
      {"dummy", "libm.so.6", "no sound: libm.so.6 has no SDL_InitSubSystem (not SDL2, or too old)"},
      {"no-such-driver", "", "no sound: no audio device opened (SDL: "},
  };
  for (const auto& c : cases) {
    SdlOut sdl(c.driver, c.library);
    for (int i = 0; i < 3; ++i) {
      sdl.out->Tone(440, Steady(), 0.02);
      ASSERT_TRUE(WaitUntil([&] { return Threads() == idle; })) << c.library;
    }
    sdl.out.reset();
    if (c.library.empty() && sdl.Silent().find("no audio device") == std::string::npos)
      GTEST_SKIP() << sdl.Silent();  // SDL itself cannot be loaded here
    ASSERT_EQ(sdl.notes.size(), 1u) << c.library;
    EXPECT_EQ(sdl.notes[0].rfind(c.said, 0), 0u) << sdl.notes[0];
  }
}

}  // namespace
}  // namespace tarn
