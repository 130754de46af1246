// SDL2 audio: the synthesiser runs in SDL's callback; tones are placed on its
// sample timeline by their host start times. SDL is loaded the first time a
// tone sounds, and its device runs only while there is something to play:
// SDL2 keeps a paused device's thread waking for every buffer, so a drained
// queue closes the device and the audio subsystem (and its hot-plug thread)
// instead of pausing it.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_backends.h"
#include "audio/sdl_library.h"
#include "audio/synth.h"
#include "base/seconds.h"

namespace tarn {
namespace {

using Steady = std::chrono::steady_clock;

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

// Closed: nothing runs. Opening: the worker loads SDL and opens the device.
// Open: the callback plays. Failed: silence for the rest of the run.
enum class State { Closed, Opening, Open, Failed };

constexpr double kEarlyKeep = 1.0;   // seconds a tone sent before the device opened may be late
constexpr size_t kEarlyMax = 256;
constexpr double kLinger = 0.5;      // a drained device waits this long for the next tone before it closes
constexpr double kStallSeconds = 2;  // a device whose callback stops this long while playing is gone

// Shared by the program, the worker thread and SDL's audio thread; it lives
// as long as any of them needs it.
struct Shared {
  std::string file;
  std::mutex m;
  std::condition_variable cv;
  State state = State::Closed;
  bool loaded = false;
  SdlCalls sdl{};
  bool worker = false;    // a worker thread runs (it clears this as its last act)
  bool shutdown = false;  // the output is being destroyed
  std::string problem;    // why it is silent, for the program's thread to tell
  SDL_AudioDeviceID dev = 0;
  int bufferSamples = 512;
  SquareSynth synth;
  ToneTimeline timeline{synth};
  double clockOffset = 0;  // host clock minus steady clock
  // Tones sent while the device was closed or opening; played (late) when it
  // opens soon enough, dropped otherwise.
  struct Early {
    double hz, start, seconds;
  };
  std::vector<Early> early;
  bool haveCallback = false;
  double cbHost = 0;     // host time at the end of the last callback
  int64_t cbCursor = 0;  // the synthesiser's cursor then
  bool drained = false;  // the open device's callback has played past the last tone (and its buffers)
};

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
  s->cbHost = MonotonicSeconds() + s->clockOffset;
  s->cbCursor = s->synth.Cursor();
  s->haveCallback = true;
  // Two buffers past the last tone: the device has played it out. Not once
  // the worker has begun closing it: drained then says nothing of tones sent
  // for the next device.
  if (s->state == State::Open && !s->drained && s->synth.Cursor() >= s->synth.LastToneEnd() + 2 * s->bufferSamples) {
    s->drained = true;
    s->cv.notify_all();
  }
}

std::string SdlError(const SdlCalls& sdl) {
  const char* e = sdl.GetError();
  return e && *e ? e : "no reason given";
}

// Called with the lock released; the device, or 0 with *why.
SDL_AudioDeviceID OpenDevice(const SdlCalls& sdl, Shared* s, SDL_AudioSpec* have, std::string* why) {
  static std::once_flag alsa;
  std::call_once(alsa, SilenceAlsa);
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SdlError(sdl);
    return 0;
  }
  SDL_AudioSpec want{};
  want.freq = SquareSynth::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = Callback;
  want.userdata = s;
  // No changes allowed: SDL converts to whatever the device wants.
  SDL_AudioDeviceID dev = sdl.OpenAudioDevice(nullptr, 0, &want, have, 0);
  if (!dev) {
    *why = SdlError(sdl);
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
  }
  return dev;
}

void CloseDevice(const SdlCalls& sdl, SDL_AudioDeviceID dev) {
  sdl.CloseAudioDevice(dev);
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

// Silence from now on; the program's thread tells why.
void Fail(Shared& s, std::string why) {
  s.state = State::Failed;
  s.problem = std::move(why);
  s.early.clear();
}

// Loads SDL the first time, the lock released meanwhile; false, and silence
// from now on, where it cannot be loaded.
bool LoadOnce(Shared& s, std::unique_lock<std::mutex>& lk) {
  if (s.loaded) return true;
  lk.unlock();
  Result<SdlCalls> sdl = LoadSdl(s.file);
  if (sdl) {
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "TARNSET");
    sdl->LogSetOutputFunction(QuietLog, nullptr);
  }
  lk.lock();
  if (!sdl) {
    Fail(s, "no sound: " + sdl.error().reason + "; install libsdl2-2.0-0 for sound");
    return false;
  }
  s.sdl = *sdl;
  s.loaded = true;
  return true;
}

// Opens the device and starts it playing, the tones sent meanwhile placed on
// its timeline; 0, and silence from now on, where no device opens.
SDL_AudioDeviceID Start(Shared& s, const SdlCalls& sdl, std::unique_lock<std::mutex>& lk) {
  lk.unlock();
  SDL_AudioSpec have{};
  std::string why;
  SDL_AudioDeviceID dev = OpenDevice(sdl, &s, &have, &why);
  lk.lock();
  if (!dev) {
    Fail(s, "no sound: no audio device opened (SDL: " + why + ")");
    return 0;
  }
  s.dev = dev;
  s.state = State::Open;
  s.bufferSamples = have.samples > 0 ? have.samples : 512;
  s.haveCallback = false;
  double now = MonotonicSeconds() + s.clockOffset;
  for (const Shared::Early& e : s.early)
    if (e.start + e.seconds > now - kEarlyKeep) s.timeline.Add(e.hz, e.start, e.seconds, Map(s, e.start, now));
  s.early.clear();
  lk.unlock();
  sdl.PauseAudioDevice(dev, 0);
  lk.lock();
  return dev;
}

// Plays until drained and quiet for kLinger (or the output goes), noticing a
// device whose callback has stopped: then `problem` says so.
void PlayUntilQuiet(Shared& s, std::unique_lock<std::mutex>& lk) {
  int64_t seen = -1;
  auto lastProgress = Steady::now();
  for (;;) {
    if (s.shutdown) return;
    if (s.drained) {
      if (!s.cv.wait_for(lk, std::chrono::duration<double>(kLinger), [&] { return !s.drained || s.shutdown; }))
        return;  // quiet long enough
      continue;
    }
    s.cv.wait_for(lk, std::chrono::seconds(1), [&] { return s.drained || s.shutdown; });
    if (s.cbCursor != seen) {
      seen = s.cbCursor;
      lastProgress = Steady::now();
    } else if (Steady::now() - lastProgress > std::chrono::duration<double>(kStallSeconds)) {
      s.problem = "no sound: the audio device stopped playing";
      return;
    }
  }
}

// Loads SDL (once), opens the device, plays until the queue has drained and
// no tone came for kLinger, closes it; again while tones keep coming. Ends
// when the device is closed, so nothing of the output runs while it is quiet.
void Worker(std::shared_ptr<Shared> s) {
  std::unique_lock<std::mutex> lk(s->m);
  while (s->state == State::Opening && !s->shutdown) {
    if (!LoadOnce(*s, lk)) break;
    const SdlCalls sdl = s->sdl;
    SDL_AudioDeviceID dev = Start(*s, sdl, lk);
    if (!dev) break;
    PlayUntilQuiet(*s, lk);
    s->dev = 0;
    // Drained belongs to this device: a tone sent from now on is played out
    // by the next one before the destructor lets the output go.
    s->drained = false;
    // A tone sent while it closes waits for the device to open again.
    s->state = State::Closed;
    bool stalled = !s->problem.empty();
    lk.unlock();
    CloseDevice(sdl, dev);
    lk.lock();
    if (stalled) {
      Fail(*s, s->problem);
      break;
    }
    // Tones that came while it closed (Opening again) open it again.
  }
  // Shut down before it opened, or while it closed.
  if (s->state == State::Opening) s->state = State::Closed;
  s->worker = false;
  s->cv.notify_all();
}

class SdlAudio : public AudioOut {
 public:
  SdlAudio(std::string file, std::function<double()> clock, AudioNote tell)
      : clock_(std::move(clock)), tell_(std::move(tell)), s_(std::make_shared<Shared>()) {
    s_->file = std::move(file);
    s_->clockOffset = clock_() - MonotonicSeconds();
  }

  ~SdlAudio() override {
    std::unique_lock<std::mutex> lk(s_->m);
    // Let the last sounds (the farewell) finish, but never hold the exit long.
    s_->cv.wait_for(lk, std::chrono::seconds(1), [&] { return !s_->worker || s_->drained; });
    s_->shutdown = true;
    s_->cv.notify_all();
    // A worker stuck in SDL (a device that does not answer) is left to tidy
    // up after itself.
    bool done = s_->cv.wait_for(lk, std::chrono::milliseconds(300), [&] { return !s_->worker; });
    std::string problem = s_->problem;
    lk.unlock();
    if (worker_.joinable()) {
      if (done) worker_.join();
      else worker_.detach();
    }
    Tell(problem);
  }

  void Tone(double hz, double start, double seconds) override {
    double now = clock_();
    std::unique_lock<std::mutex> lk(s_->m);
    s_->clockOffset = now - MonotonicSeconds();
    if (s_->state == State::Failed) {
      std::string problem = s_->problem;
      lk.unlock();
      Tell(problem);
      return;
    }
    if (s_->state == State::Open) {
      s_->timeline.Add(hz, start, seconds, Map(*s_, start, now));
      if (s_->drained) {
        s_->drained = false;
        s_->cv.notify_all();
      }
      return;
    }
    // Closed or opening: a rest alone opens nothing.
    if (hz <= 0 && s_->early.empty()) return;
    if (s_->early.size() < kEarlyMax) s_->early.push_back({hz, start, seconds});
    if (s_->state == State::Opening) return;
    s_->state = State::Opening;
    if (!s_->worker) {
      s_->worker = true;
      lk.unlock();
      StartWorker();
    }
  }

 private:
  void StartWorker() {
    if (worker_.joinable()) worker_.join();  // the last one has ended or is ending
    // Signals belong to the program's own thread: the worker and SDL's audio
    // thread (which inherits the worker's mask) take none.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    worker_ = std::thread(Worker, s_);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  void Tell(const std::string& problem) {
    if (problem.empty() || told_) return;
    told_ = true;
    if (tell_) tell_(problem);
  }

  std::function<double()> clock_;
  AudioNote tell_;
  bool told_ = false;
  std::shared_ptr<Shared> s_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<AudioOut> OpenSdlAudio(std::string file, std::function<double()> clock, AudioNote tell) {
  return std::make_unique<SdlAudio>(std::move(file), std::move(clock), std::move(tell));
}

}  // namespace tarn
