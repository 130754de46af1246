// The exit sequence's sounds as the real program writes them with
// TARNVIK_AUDIO=wav:FILE: effects 1 and 9 back to back, then after the
// thank-you pause the stuttering fall of effect 8. The SDL output as the
// program runs it: loaded and opened only while something sounds, and a
// missing library said once.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/pty.h"
#include "support/temp_dir.h"

namespace tarn::test {
namespace {

struct Wav {
  int rate = 0;
  std::vector<int16_t> samples;
};

Wav ParseWav(const std::string& bytes) {
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::string id = bytes.substr(pos, 4);
    uint32_t len;
    std::memcpy(&len, bytes.data() + pos + 4, 4);
    size_t body = pos + 8;
    if (id == "fmt ") std::memcpy(&w.rate, bytes.data() + body + 4, 4);
    if (id == "data") {
      size_t n = std::min<size_t>(len, bytes.size() - body) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), bytes.data() + body, n * 2);
      break;
    }
    pos = body + len + (len & 1);
  }
  return w;
}

struct Segment {
  size_t start, end;  // samples
  double Samples() const { return static_cast<double>(end - start); }
};

// Stretches of sound, split where at least `gap` samples are (near) silent.
std::vector<Segment> Segments(const Wav& w, size_t gap) {
  std::vector<Segment> out;
  size_t quiet = gap, start = 0, last = 0;
  bool in = false;
  for (size_t i = 0; i < w.samples.size(); ++i) {
    if (std::abs(w.samples[i]) > 300) {
      if (!in) start = i;
      in = true;
      last = i;
      quiet = 0;
    } else if (in && ++quiet >= gap) {
      out.push_back({start, last + 1});
      in = false;
    }
  }
  if (in) out.push_back({start, last + 1});
  return out;
}

int RisingEdges(const Wav& w, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to && i < w.samples.size(); ++i)
    if (w.samples[i - 1] < 0 && w.samples[i] >= 0) ++n;
  return n;
}

TEST(SoundE2E, ExitSequenceEffectsInTheWavFile) {
  TempDir d;
  d.Write("TARNVIK.DAT", "1\r\nDEMO DOOR\r\n[END]\r\n");
  std::string wav = (d.path / "out.wav").string();
  {
    Pty p({"TITLE OFF"}, {"TARNVIK=" + d.Str() + "/TARNVIK.INI", "TARNVIK_AUDIO=wav:" + wav});
    ASSERT_TRUE(p.WaitFor("Tarnvik Door Set Up System")) << p.Dump();
    p.Send(key::kEsc);
    ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
    EXPECT_EQ(p.WaitExit(10), 0);
  }
  Wav w = ParseWav(d.Read("out.wav"));
  ASSERT_EQ(w.rate, 48000);
  double ms = w.rate / 1000.0;
  auto segs = Segments(w, static_cast<size_t>(2 * ms));
  ASSERT_GE(segs.size(), 62u);

  // Effects 1 and 9 are queued one after the other: 20 tones of 0.2 ticks,
  // then 130 tones of 0.1 ticks, about 934 ms of unbroken sound.
  const Segment& first = segs.front();
  EXPECT_NEAR(first.Samples() / ms, (20 * 0.2 + 130 * 0.1) / 18.2 * 1000, 15);
  // It opens with effect 1's 10,000 Hz: about 100 periods in 10 ms.
  EXPECT_NEAR(RisingEdges(w, first.start, first.start + static_cast<size_t>(10 * ms)), 100, 6);

  // Effect 8 ends the run: 61 sounds of 0.1 ticks, each followed by a rest.
  ASSERT_EQ(segs.size(), 62u);
  for (size_t i = 1; i < segs.size(); ++i)
    EXPECT_NEAR(segs[i].Samples() / ms, 0.1 / 18.2 * 1000, 1.0) << "segment " << i;
  // Its first tone is 9^4 + 120 = 6681 Hz, so the first burst is dense.
  EXPECT_GE(RisingEdges(w, segs[1].start, segs[1].end), 30);
  EXPECT_LE(RisingEdges(w, segs[61].start, segs[61].end), 3);  // 201 Hz
}

int Threads(pid_t pid) {
  int n = 0;
  std::error_code ec;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) ++n;
  return n;
}

// Whether the SDL library is mapped into the process (it is loaded at the first sound).
bool SdlLoaded(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream ss;
  ss << maps.rdbuf();
  return ss.str().find("libSDL2") != std::string::npos;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// With a sound device present (SDL's dummy driver stands in for one) the
// program has one thread while nothing sounds: the device opens for a tone
// and closes when the queue has drained; under SOUND OFF the menu's effects
// never load SDL at all.
TEST(SoundE2E, TheSoundDeviceRunsOnlyWhileSomethingSounds) {
  TempDir d;
  d.Write("TARNVIK.DAT", "1\r\nDEMO DOOR\r\n[END]\r\n");
  for (bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff ? "SOUND OFF" : "sound on");
    std::vector<std::string> args = {"TITLE OFF"};
    if (soundOff) args.push_back("SOUND OFF");
    Pty p(args, {"TARNVIK=" + d.Str() + "/TARNVIK.INI", "-TARNVIK_AUDIO", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(p.WaitFor("Tarnvik Door Set Up System")) << p.Dump();
    EXPECT_EQ(Threads(p.Pid()), 1) << "nothing has sounded yet";
    EXPECT_FALSE(SdlLoaded(p.Pid()));
    p.Send(key::kEnter);  // effect 1, then the node screen
    ASSERT_TRUE(p.WaitFor("Enter The Total Number of")) << p.Dump();
    if (soundOff) {
      // A device opened for effect 1 would still be open: it lingers after the last tone.
      EXPECT_EQ(Threads(p.Pid()), 1);
      EXPECT_FALSE(SdlLoaded(p.Pid()));
    } else {
      EXPECT_TRUE(SdlLoaded(p.Pid())) << "effect 1 loaded SDL";
      EXPECT_TRUE(p.WaitUntil([&] { return Threads(p.Pid()) == 1; })) << Threads(p.Pid()) << " threads";
    }
    p.Escape();
    ASSERT_TRUE(p.WaitFor("Quick Exit")) << p.Dump();
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.Output().find("no sound"), std::string::npos);
  }
}

// The SDL library pointed at nothing: the whole run works, silently, and
// says why once, after the last screen.
TEST(SoundE2E, WithoutTheSoundLibraryTheProgramRunsSilentlyAndSaysSoOnce) {
  TempDir d;
  d.Write("TARNVIK.DAT", "1\r\nDEMO DOOR\r\n[END]\r\n");
  Pty p({"TITLE OFF"}, {"TARNVIK=" + d.Str() + "/TARNVIK.INI", "-TARNVIK_AUDIO",
                        "TARNVIK_SDL_LIBRARY=/nonexistent/libSDL2-2.0.so.0"});
  ASSERT_TRUE(p.WaitFor("Tarnvik Door Set Up System")) << p.Dump();
  p.Send(key::kEsc);  // the exit sequence: three effects
  ASSERT_TRUE(p.WaitFor("Thank You For Using Tarnvik!")) << p.Dump();
  EXPECT_EQ(p.WaitExit(10), 0);
  EXPECT_EQ(Count(p.Output(), "tarnset: no sound: /nonexistent/libSDL2-2.0.so.0: cannot open shared object file"), 1u)
      << p.Output().substr(p.Output().size() > 400 ? p.Output().size() - 400 : 0);
  EXPECT_LT(p.Output().rfind("Thank You For Using Tarnvik!"), p.Output().find("tarnset: no sound"))
      << "said below the last screen";
}

}  // namespace
}  // namespace tarn::test
