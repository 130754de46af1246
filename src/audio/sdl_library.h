#pragma once
// SDL2 loaded at run time: the program builds against SDL's headers only and
// links nothing of it, so a server without the library (and the desktop stack
// it pulls in) runs silently instead of not at all.
#include <SDL.h>

#include <string>

#include "base/result.h"

namespace tarn {

// The library a Debian system has when libsdl2-2.0-0 is installed.
inline constexpr char kSdlLibrary[] = "libSDL2-2.0.so.0";

// The calls the SDL output makes, resolved from the library.
struct SdlCalls {
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_GetError) GetError;
};

// Loads the library `file` (a name the dynamic loader looks up, or a path)
// and resolves every call; a failure's reason is the loader's own words (no
// such file, a call missing). The library stays loaded for the life of the
// process: SDL keeps handlers and threads that must not lose their code.
Result<SdlCalls> LoadSdl(const std::string& file);

}  // namespace tarn
