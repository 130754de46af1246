#include "host/exit_files.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarn {

namespace {

// Written only outside signal handlers, read by them: a plain buffer and a
// flag the handler checks first.
char gPath[4096];
volatile std::sig_atomic_t gNamed = 0;

}  // namespace

Status RemoveAtTerminate(const std::string& path) {
  gNamed = 0;
  if (path.empty()) return {};
  if (path.size() >= sizeof gPath) return Failure(ENAMETOOLONG);
  std::memcpy(gPath, path.c_str(), path.size() + 1);
  gNamed = 1;
  return {};
}

void ForgetAtTerminate(const std::string& path) {
  if (gNamed && path == gPath) gNamed = 0;
}

void RemoveFilesAtTerminate() {
  if (gNamed) ::unlink(gPath);
}

}  // namespace tarn
