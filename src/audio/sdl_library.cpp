#include "audio/sdl_library.h"

#include <dlfcn.h>

#include <cerrno>

namespace tarn {
namespace {

template <class F>
bool Resolve(void* lib, const char* name, F& call, std::string& missing) {
  call = reinterpret_cast<F>(dlsym(lib, name));
  if (!call && missing.empty()) missing = name;
  return call != nullptr;
}

}  // namespace

Result<SdlCalls> LoadSdl(const std::string& file) {
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    return Failure(ENOENT, why ? why : file + ": cannot be loaded");
  }
  SdlCalls c{};
  std::string missing;
  Resolve(lib, "SDL_InitSubSystem", c.InitSubSystem, missing);
  Resolve(lib, "SDL_QuitSubSystem", c.QuitSubSystem, missing);
  Resolve(lib, "SDL_OpenAudioDevice", c.OpenAudioDevice, missing);
  Resolve(lib, "SDL_CloseAudioDevice", c.CloseAudioDevice, missing);
  Resolve(lib, "SDL_PauseAudioDevice", c.PauseAudioDevice, missing);
  Resolve(lib, "SDL_SetHint", c.SetHint, missing);
  Resolve(lib, "SDL_LogSetOutputFunction", c.LogSetOutputFunction, missing);
  Resolve(lib, "SDL_GetError", c.GetError, missing);
  if (!missing.empty()) {
    // Not SDL2, or one too old: nothing of it is used. It stays mapped, as
    // its own initialisers may have started something.
    return Failure(ENOSYS, file + " has no " + missing + " (not SDL2, or too old)");
  }
  return c;
}

}  // namespace tarn
