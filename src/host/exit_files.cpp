#include "host/exit_files.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace tarn {

namespace {

// Written only outside signal handlers, read by them: a plain buffer and a
// flag the handler checks first.
char gPath[4096];
volatile std::sig_atomic_t gNamed = 0;

}  // namespace

void RemoveAtTerminate(const std::string& path) {
  gNamed = 0;
  if (path.empty() || path.size() >= sizeof gPath) return;
  std::memcpy(gPath, path.c_str(), path.size() + 1);
  gNamed = 1;
}

void ForgetAtTerminate(const std::string& path) {
  if (gNamed && path == gPath) gNamed = 0;
}

void RemoveFilesAtTerminate() {
  if (gNamed) ::unlink(gPath);
}

}  // namespace tarn
