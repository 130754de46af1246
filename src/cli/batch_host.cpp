/*
 * Supplies the real environment, clock and file system to a host without keyboard input, building
 * the file system on first use and keeping it for the host's lifetime.
 */
#include "cli/batch_host.h"

#include <cstdlib>
#include <filesystem>

#include "dos/dosfs.h"

namespace tarn {

namespace {

std::optional<std::string> RealEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace

BatchHost::BatchHost() = default;
BatchHost::~BatchHost() = default;

std::optional<PcKey> BatchHost::ReadKey() {
  // Polling for a key moves Now() on by 0.01, so a loop waiting for one second ends after about
  // 100 polls.
  Idle();
  return std::nullopt;
}

std::tm BatchHost::LocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

DosFs& BatchHost::Files() {
  if (!fs_) {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    // An unreadable working directory falls back to the root instead of throwing.
    if (ec) cwd.assign(1, '/');  // assigning "/" trips a false -Wrestrict in g++ 12
    fs_ = std::make_unique<DosFs>(RealEnv, cwd);
  }
  return *fs_;
}

std::optional<std::string> BatchHost::GetEnv(const std::string& name) { return RealEnv(name); }

}  // namespace tarn
