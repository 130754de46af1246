// Reading and saving the largest TARNVIK.INI the tables allow: 99 nodes, 50
// CD-ROMs, 100 door sections of 20 settings. The full read and save go through
// the file services on real files; the disk's own sync time is measured apart
// (a plain write + fsync of a file of the same size) so it can be subtracted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "../tests/support/config_samples.h"
#include "config/config_file.h"
#include "config/config_lines.h"
#include "dos/dosfs.h"
#include "session/session.h"
#include "support/scripted_host.h"

namespace {

using namespace tarn;

struct MaximalFile {
  ScriptedHost host;
  Session run{host};
  std::string text;
  ConfigLines lines;

  MaximalFile() {
    std::filesystem::create_directories(host.Dir() / "TARNVIK");
    run.config.ProgramDir = "C:\\TARNVIK\\";
    run.config.ConfigPath = "C:\\TARNVIK\\TARNVIK.INI";
    ReadConfig(run.config);  // the default file as the template
    test::FillMaximalConfig(run.config.cfg);
    if (!WriteConfig(run.config).saved) std::abort();
    text = host.ReadFile("TARNVIK/TARNVIK.INI");
    lines = SplitConfigLines(text);
  }
};

void BM_ReadConfig(benchmark::State& state) {
  MaximalFile f;
  for (auto _ : state) {
    Session fresh(f.host);
    fresh.config.ProgramDir = f.run.config.ProgramDir;
    fresh.config.ConfigPath = f.run.config.ConfigPath;
    fresh.config.cfg.doorNames = f.run.config.cfg.doorNames;
    fresh.config.cfg.doorCount = f.run.config.cfg.doorCount;
    ReadConfig(fresh.config);
    benchmark::DoNotOptimize(fresh.config.cfg.doorTexts[100].size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
  state.counters["lines"] = static_cast<double>(f.lines.size());
}
BENCHMARK(BM_ReadConfig)->Unit(benchmark::kMillisecond);

// The save as the sysop's Done runs it: read the old file, build the new
// one, then the safe replace (write, fsync, check, backup link, rename).
void BM_WriteConfig(benchmark::State& state) {
  MaximalFile f;
  for (auto _ : state) {
    if (!WriteConfig(f.run.config).saved) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_WriteConfig)->Unit(benchmark::kMillisecond);

// The save's own work without the safe replace: reading the old file through
// the file services and building the new text.
void BM_ReadAndBuildOnly(benchmark::State& state) {
  MaximalFile f;
  for (auto _ : state) {
    std::vector<std::string> old;
    if (!LoadConfigLines(f.run.config, old)) state.SkipWithError("TARNVIK.INI not read");
    std::string text = BuildConfigText(f.run.config.cfg, old);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ReadAndBuildOnly)->Unit(benchmark::kMillisecond);

void BM_ParseLinesInMemory(benchmark::State& state) {
  MaximalFile f;
  for (auto _ : state) {
    SetupConfig cfg;
    cfg.doorNames = f.run.config.cfg.doorNames;
    cfg.doorCount = f.run.config.cfg.doorCount;
    ReadConfigLines(cfg, f.lines);
    benchmark::DoNotOptimize(cfg.doorTexts[1].size());
  }
}
BENCHMARK(BM_ParseLinesInMemory)->Unit(benchmark::kMicrosecond);

void BM_BuildTextInMemory(benchmark::State& state) {
  MaximalFile f;
  for (auto _ : state) {
    std::string text = BuildConfigText(f.run.config.cfg, f.lines);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_BuildTextInMemory)->Unit(benchmark::kMicrosecond);

// The disk's part: write a file of the same size in the same directory and
// fsync it, as the safe replace must.
void BM_DiskSyncOfTheSameSize(benchmark::State& state) {
  MaximalFile f;
  const std::string path = (f.host.Dir() / "TARNVIK" / "SYNC.TST").string();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, f.text.data(), f.text.size()) != static_cast<ssize_t>(f.text.size()) ||
        ::fsync(fd) != 0)
      state.SkipWithError("write or fsync failed");
    ::close(fd);
  }
}
BENCHMARK(BM_DiskSyncOfTheSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
