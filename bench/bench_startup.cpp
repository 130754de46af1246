// What starting the program costs, beside /bin/true measured in the same run:
// tarnset --version (the loader and the libraries linked), and --check on the
// maximal configuration against --version. Runs interleaved, medians of each.
// Goals: --version at most 3 times /bin/true, --check at most 2 times --version.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/config_samples.h"
#include "base/seconds.h"

namespace {

namespace fs = std::filesystem;

// Wall seconds of one run from spawn to exit, output to /dev/null.
double RunOnce(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  double start = tarn::MonotonicSeconds();
  pid_t pid = 0;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  double took = tarn::MonotonicSeconds() - start;
  posix_spawn_file_actions_destroy(&fa);
  // --check finds the maximal sample's invented paths missing: status 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::abort();
  return took;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StartUpBesideTrue(benchmark::State& state) {
  std::string t = (fs::temp_directory_path() / "tarnset-startup-XXXXXX").string();
  if (!mkdtemp(t.data())) std::abort();
  fs::path root = t;
  tarn::test::WriteMaximalProgramDir(root);
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TARNVIK_DRIVE_C=" + root.string(),
                                        "TARNVIK=C:\\TARNVIK\\TARNVIK.INI"};
  std::vector<double> none, version, check;
  for (auto _ : state) {
    none.push_back(RunOnce({"/bin/true"}, env));
    version.push_back(RunOnce({TARNSET_BINARY, "--version"}, env));
    check.push_back(RunOnce({TARNSET_BINARY, "--check"}, env));
    state.SetIterationTime(version.back());
  }
  fs::remove_all(root);
  double n = Median(none), v = Median(version), c = Median(check);
  state.counters["true_ms"] = n * 1000;
  state.counters["version_ms"] = v * 1000;
  state.counters["check_ms"] = c * 1000;
  state.counters["version_x_true"] = v / n;
  state.counters["check_x_version"] = c / v;
}
BENCHMARK(BM_StartUpBesideTrue)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
