// SDL2 audio: the synthesiser runs in SDL's callback; tones are placed on its
// sample timeline by their host start times.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_backends.h"
#include "audio/synth.h"

namespace tarn {
namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// SDL and its back-ends must not write on the screen.
void QuietLog(void*, int, SDL_LogPriority, const char*) {}

// ALSA, which SDL loads while probing, prints its complaints (no card, no
// "default" device) to standard error itself; hand it a handler that drops
// them. The library is only looked up, never required.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
  if (set) set(QuietAlsa);
  // Kept loaded: SDL uses the same library and the handler must stay valid.
}

enum class State { Opening, Open, Failed };

// Shared by the program, the opening thread and SDL's audio thread; it lives
// as long as any of them needs it.
struct Shared {
  std::mutex m;
  std::condition_variable cv;
  State state = State::Opening;
  bool abandoned = false;  // the output was destroyed while still opening
  SDL_AudioDeviceID dev = 0;
  int bufferSamples = 512;
  SquareSynth synth;
  ToneTimeline timeline{synth};
  double clockOffset = 0;  // host clock minus steady clock
  // Tones sent while the device was still opening; played (late) when it
  // opens soon enough, dropped otherwise.
  struct Early {
    double hz, start, seconds;
  };
  std::vector<Early> early;
  bool haveCallback = false;
  double cbHost = 0;    // host time at the end of the last callback
  int64_t cbCursor = 0;  // the synthesiser's cursor then
};

constexpr double kEarlyKeep = 1.0;  // seconds an early tone may be late
constexpr size_t kEarlyMax = 256;

// The sample at which a tone starting at host time `start` is heard, for a
// tone that does not follow the one before it. One buffer and 30 ms of slack,
// so a tone sent right after the one before it ended (a foreground wait)
// still joins it seamlessly. A start already passed starts now (the
// synthesiser moves it up).
int64_t Map(const Shared& s, double start, double now) {
  const double rate = SquareSynth::kRate;
  int64_t margin = s.bufferSamples + std::llround(0.03 * rate);
  if (s.haveCallback) return s.cbCursor + std::llround((start - s.cbHost) * rate) + margin;
  return s.synth.Cursor() + std::llround(std::max(0.0, start - now) * rate) + margin;
}

void Callback(void* user, Uint8* stream, int len) {
  auto* s = static_cast<Shared*>(user);
  std::lock_guard<std::mutex> lk(s->m);
  s->synth.Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2);
  s->cbHost = SteadySeconds() + s->clockOffset;
  s->cbCursor = s->synth.Cursor();
  s->haveCallback = true;
}

void CloseDevice(SDL_AudioDeviceID dev) {
  if (dev) SDL_CloseAudioDevice(dev);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void OpenDevice(std::shared_ptr<Shared> s) {
  SDL_AudioDeviceID dev = 0;
  SDL_AudioSpec have{};
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = SquareSynth::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Callback;
    want.userdata = s.get();
    // No changes allowed: SDL converts to whatever the device wants.
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::unique_lock<std::mutex> lk(s->m);
  if (s->abandoned) {
    lk.unlock();
    if (dev) CloseDevice(dev);
    return;
  }
  s->dev = dev;
  s->state = dev ? State::Open : State::Failed;
  if (dev) {
    s->bufferSamples = have.samples > 0 ? have.samples : 512;
    double now = SteadySeconds() + s->clockOffset;
    for (const Shared::Early& e : s->early)
      if (e.start + e.seconds > now - kEarlyKeep) s->timeline.Add(e.hz, e.start, e.seconds, Map(*s, e.start, now));
  }
  s->early.clear();
  lk.unlock();
  s->cv.notify_all();
  if (dev) SDL_PauseAudioDevice(dev, 0);
}

class SdlAudio : public AudioOut {
 public:
  explicit SdlAudio(std::function<double()> clock) : clock_(std::move(clock)), s_(std::make_shared<Shared>()) {
    s_->clockOffset = clock_() - SteadySeconds();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TARNSET");
    SDL_LogSetOutputFunction(QuietLog, nullptr);
    // Signals belong to the program's own thread: the opener and SDL's audio
    // thread (which inherits the opener's mask) take none.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    opener_ = std::thread(OpenDevice, s_);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  ~SdlAudio() override {
    std::unique_lock<std::mutex> lk(s_->m);
    if (!s_->cv.wait_for(lk, std::chrono::milliseconds(300), [&] { return s_->state != State::Opening; })) {
      // Still opening at the end of the program: let the opener tidy up.
      s_->abandoned = true;
      lk.unlock();
      opener_.detach();
      return;
    }
    lk.unlock();
    opener_.join();
    if (s_->state != State::Open) return;
    // Let the last sounds (the farewell) finish, but never hold the exit long.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> g(s_->m);
        if (s_->synth.Cursor() >= s_->synth.LastToneEnd() + 2 * s_->bufferSamples) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CloseDevice(s_->dev);
  }

  void Tone(double hz, double start, double seconds) override {
    double now = clock_();
    std::lock_guard<std::mutex> lk(s_->m);
    s_->clockOffset = now - SteadySeconds();
    if (s_->state == State::Opening) {
      if (s_->early.size() < kEarlyMax) s_->early.push_back({hz, start, seconds});
      return;
    }
    if (s_->state != State::Open) return;  // no device: silence
    s_->timeline.Add(hz, start, seconds, Map(*s_, start, now));
  }

 private:
  std::function<double()> clock_;
  std::shared_ptr<Shared> s_;
  std::thread opener_;
};

}  // namespace

std::unique_ptr<AudioOut> OpenSdlAudio(std::function<double()> clock) {
  return std::make_unique<SdlAudio>(std::move(clock));
}

}  // namespace tarn
