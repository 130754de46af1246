/*
 * Turns tones into a mono 16-bit WAV file whose time starts when the output is opened. A new tone
 * is queued, then the sound is rendered only up to the sample where that tone is due, because how
 * a tone ends depends on what follows it. The newest tone therefore waits in the synthesiser for
 * the next call or the destructor. The header is rewritten after each step so that its sizes match
 * the data.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/audio_backends.h"
#include "audio/synth.h"

namespace tarn {
namespace {

void Put32(unsigned char* p, uint32_t v) {
  // Lowest byte first whatever the host's byte order: 48000 (0xBB80) becomes 80 BB 00 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

class WavAudio : public AudioOut {
 public:
  WavAudio(std::FILE* f, std::string path, std::function<double()> clock, AudioNote tell)
      : f_(f), path_(std::move(path)), clock_(std::move(clock)), tell_(std::move(tell)), timeline_(synth_) {
    t0_ = clock_();
    // With data_ still 0 this puts down the 44 bytes that the samples are written behind.
    WriteHeader();
  }
  ~WavAudio() override {
    // No tone can follow now, so the last one is rendered to its end, fade-out included.
    RenderTo(synth_.End());
    WriteHeader();
    if (std::fclose(f_) != 0) Fault(errno);
  }

  void Tone(double hz, double start, double seconds) override {
    if (!f_) return;
    // A tone due 0.5 s after t0_ maps to sample 24000.
    int64_t mapped = std::llround((start - t0_) * synth_.Rate());
    timeline_.Add(hz, start, seconds, mapped);
    // Everything before this tone is final now: write it out.
    RenderTo(std::max<int64_t>(synth_.Cursor(), mapped));
    WriteHeader();
  }

 private:
  void RenderTo(int64_t until) {
    std::vector<int16_t> buf(4096);
    while (synth_.Cursor() < until && f_) {
      size_t n = static_cast<size_t>(std::min<int64_t>(until - synth_.Cursor(), static_cast<int64_t>(buf.size())));
      if (data_ > kMaxData - 2 * n) return;  // a RIFF file ends at 4 GB
      synth_.Render(buf.data(), n);
      unsigned char bytes[2 * 4096];
      for (size_t i = 0; i < n; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(buf[i]));
      if (std::fwrite(bytes, 2, n, f_) != n) {
        Fault(errno);
        return;
      }
      data_ += static_cast<uint32_t>(2 * n);
    }
  }

  // RIFF header with the sizes of what is written so far; the file position
  // stays at the end of the data.
  void WriteHeader() {
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    Put32(h + 4, 36 + data_);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, SquareSynth::kRate);
    Put32(h + 28, SquareSynth::kRate * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data_);
    std::fseek(f_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, f_);
    std::fseek(f_, 0, SEEK_END);
    if (std::fflush(f_) != 0) Fault(errno);
  }

  // A write that failed (a full disk): said once; the file holds what came before.
  void Fault(int err) {
    if (told_) return;
    told_ = true;
    if (tell_) tell_("sound not written: " + path_ + ": " + std::strerror(err));
  }

  std::FILE* f_;
  std::string path_;
  std::function<double()> clock_;
  AudioNote tell_;
  bool told_ = false;
  SquareSynth synth_;
  ToneTimeline timeline_;
  double t0_ = 0;
  uint32_t data_ = 0;
  // Leaves room for the 36 that the header adds: 0xFFFFFF00 + 36 still fits in 32 bits.
  static constexpr uint32_t kMaxData = 0xFFFFFF00u;
};

}  // namespace

std::unique_ptr<AudioOut> OpenWavAudio(const std::string& path, std::function<double()> clock, AudioNote tell) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return OpenSilentAudio("sound not written: " + path + ": " + std::strerror(errno), std::move(tell));
  return std::make_unique<WavAudio>(f, path, std::move(clock), std::move(tell));
}

}  // namespace tarn
