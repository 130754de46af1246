// The verbs without a terminal on the largest configuration the tables allow
// (99 nodes, 50 CD-ROMs, 100 doors of 20 settings, a TARNVIK.DAT describing
// them all): the process time of one whole run of tarnset --check and of
// tarnset --export, as a cron job or a provisioning tool pays it. Goal: each
// under 20 ms of process time (user + system of the child).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/support/config_samples.h"
#include "base/seconds.h"
#include "config/config_lines.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

struct MaximalProgramDir {
  fs::path root;
  MaximalProgramDir() {
    std::string t = (fs::temp_directory_path() / "tarnset-bench-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    root = t;
    test::WriteMaximalProgramDir(root);
  }
  ~MaximalProgramDir() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// One run of the program; returns the child's user + system seconds.
double ProcessSeconds(const MaximalProgramDir& dir, const char* verb) {
  std::string envDrive = "TARNVIK_DRIVE_C=" + dir.root.string();
  std::string envIni = "TARNVIK=C:\\TARNVIK\\TARNVIK.INI";
  std::string envPath = "PATH=/usr/bin:/bin";
  char* envp[] = {envDrive.data(), envIni.data(), envPath.data(), nullptr};
  std::string bin = TARNSET_BINARY, arg = verb;
  char* argv[] = {bin.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv, envp) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  // --check finds the maximal sample's invented paths missing: status 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::abort();
  return tarn::Seconds(ru.ru_utime) + tarn::Seconds(ru.ru_stime);
}

void RunVerb(benchmark::State& state, const char* verb) {
  MaximalProgramDir dir;
  double total = 0;
  for (auto _ : state) {
    double s = ProcessSeconds(dir, verb);
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["process_ms"] = benchmark::Counter(total * 1000 / static_cast<double>(state.iterations()));
}

void BM_Check(benchmark::State& state) { RunVerb(state, "--check"); }
void BM_Export(benchmark::State& state) { RunVerb(state, "--export"); }
BENCHMARK(BM_Check)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
