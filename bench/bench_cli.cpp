// The verbs without a terminal as a cron job or a provisioning tool pays for
// them: the process time (user + system of the child) of one whole run of
// tarnset --check, --export and --import, each beside /bin/true started the
// same way in the same run, as a ratio.
//
// - On the largest configuration the tables allow (99 nodes, 50 CD-ROMs, 100
//   doors of 20 settings, a TARNVIK.DAT describing them all).
// - On one door with 2,000 and with 20,000 settings, all saved: growth is
//   the 20,000 time over the 2,000 time. Goal: at most 12 for ten times the
//   data (the verbs grow linearly).
//
// Each import changes one value, so every run saves; the program directory
// lies in /dev/shm where there is one, so the disk's sync stays out of it.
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

fs::path TempRoot() {
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string t = (base / "tarnset-bench-XXXXXX").string();
  if (!mkdtemp(t.data())) std::abort();
  return t;
}

struct ProgramDir {
  fs::path root = TempRoot();
  ProgramDir() { fs::create_directories(root / "TARNVIK"); }
  ~ProgramDir() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  ProgramDir(const ProgramDir&) = delete;
  ProgramDir& operator=(const ProgramDir&) = delete;
  void Write(const char* name, const std::string& text) const {
    std::ofstream(root / "TARNVIK" / name, std::ios::binary) << text;
  }
  // Two imports that differ in one door value, so each run saves.
  std::string imports[2];
};

std::string DoorDescription(int doors, int settings) {
  std::string dat = "DOORS=" + std::to_string(doors) + "\r\n";
  for (int d = 1; d <= doors; ++d) dat += "Door " + std::to_string(d) + "\r\n";
  for (int d = 1; d <= doors; ++d) {
    dat += "[Door " + std::to_string(d) + "]\r\n" + std::to_string(settings) + "\r\n";
    for (int k = 1; k <= settings; ++k)
      dat += "Setting" + std::to_string(k) + "=\r\ndefault\r\n`Setting " + std::to_string(k) +
             " (40 Characters Max.)\r\n";
  }
  return dat + "[END]\r\n";
}

std::string ImportOf(int settings, const std::string& value) {
  std::string json = R"({"bbs": {"sysop": "Sam Sysop"}, "doors": {"Door 1": {)";
  for (int k = 1; k <= settings; ++k)
    json += (k > 1 ? ", " : "") + std::string("\"Setting") + std::to_string(k) + "=\": \"" +
            (k == 1 ? value : "value " + std::to_string(k)) + "\"";
  return json + "}}}";
}

// The largest configuration the tables allow.
void FillMaximal(ProgramDir& dir) {
  SetupConfig cfg;
  test::FillMaximalConfig(cfg);
  dir.Write("TARNVIK.DAT", DoorDescription(kMaxDoors, 20));
  dir.Write("TARNVIK.INI", BuildConfigText(cfg, DefaultConfigLines('C')));
  dir.imports[0] = ImportOf(20, "one");
  dir.imports[1] = ImportOf(20, "two");
}

// One door of `settings` settings, every one saved.
void FillOneDoor(ProgramDir& dir, int settings) {
  SetupConfig cfg;
  ReadConfigLines(cfg, DefaultConfigLines('C'));
  cfg.doorCount = 1;
  cfg.doorNames[1] = test::DoorEntry("Door 1");
  std::string text = "[Door 1]\r\n";
  for (int k = 1; k <= settings; ++k) text += "Setting" + std::to_string(k) + "=value " + std::to_string(k) + "\r\n";
  cfg.doorTexts[1] = text;
  dir.Write("TARNVIK.DAT", DoorDescription(1, settings));
  dir.Write("TARNVIK.INI", BuildConfigText(cfg, DefaultConfigLines('C')));
  dir.imports[0] = ImportOf(settings, "one");
  dir.imports[1] = ImportOf(settings, "two");
}

// One run of `program`; returns the child's user + system seconds.
double ProcessSeconds(const std::string& program, const std::vector<std::string>& args, const ProgramDir* dir,
                      const std::string* input) {
  std::string envDrive = "TARNVIK_DRIVE_C=" + (dir ? dir->root.string() : std::string("/"));
  std::string envIni = "TARNVIK=C:\\TARNVIK\\TARNVIK.INI";
  std::string envPath = "PATH=/usr/bin:/bin";
  char* envp[] = {envDrive.data(), envIni.data(), envPath.data(), nullptr};
  std::vector<std::string> store = {program};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string inPath;
  if (input) {
    inPath = (dir->root / "input.json").string();
    std::ofstream(inPath, std::ios::binary) << *input;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input ? inPath.c_str() : "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  // --check finds the samples' invented paths missing: status 1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::abort();
  return tarn::Seconds(ru.ru_utime) + tarn::Seconds(ru.ru_stime);
}

double TrueSeconds() { return ProcessSeconds("/bin/true", {}, nullptr, nullptr); }

double VerbSeconds(const ProgramDir& dir, const std::string& verb, int run) {
  if (verb == "--import") return ProcessSeconds(TARNSET_BINARY, {"--import", "-"}, &dir, &dir.imports[run % 2]);
  return ProcessSeconds(TARNSET_BINARY, {verb}, &dir, nullptr);
}

// The verb on the maximal configuration beside /bin/true.
void BM_Maximal(benchmark::State& state, const char* verb) {
  ProgramDir dir;
  FillMaximal(dir);
  double total = 0, peer = 0;
  int run = 0;
  for (auto _ : state) {
    double s = VerbSeconds(dir, verb, run++);
    peer += TrueSeconds();
    state.SetIterationTime(s);
    total += s;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["process_ms"] = total * 1000 / n;
  state.counters["true_ms"] = peer * 1000 / n;
  state.counters["x_true"] = peer > 0 ? total / peer : 0;
}

// The verb on one door of 2,000 and of 20,000 settings, measured in turn,
// beside /bin/true; growth is the second time over the first.
void BM_Growth(benchmark::State& state, const char* verb) {
  ProgramDir small, large;
  FillOneDoor(small, 2000);
  FillOneDoor(large, 20000);
  double a = 0, b = 0, peer = 0;
  int run = 0;
  for (auto _ : state) {
    double s = VerbSeconds(small, verb, run);
    double l = VerbSeconds(large, verb, run++);
    peer += TrueSeconds();
    state.SetIterationTime(s + l);
    a += s;
    b += l;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_2000"] = a * 1000 / n;
  state.counters["ms_20000"] = b * 1000 / n;
  state.counters["true_ms"] = peer * 1000 / n;
  state.counters["x_true_20000"] = peer > 0 ? b / peer : 0;
  state.counters["growth"] = a > 0 ? b / a : 0;  // goal: at most 12
}

BENCHMARK_CAPTURE(BM_Maximal, check, "--check")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Maximal, export, "--export")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Maximal, import, "--import")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Growth, check, "--check")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Growth, export, "--export")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_Growth, import, "--import")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
