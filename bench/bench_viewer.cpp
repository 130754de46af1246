// The viewer on files of 10 MB: a BBS text file of short coloured lines, one
// line without any line end, and random bytes. Measured: making the line
// index, drawing the last page, a search that finds nothing, and the real
// TVKLIST in a pseudo-terminal from start to its first screen, with its peak
// memory after showing the last page too (max_rss_kb).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "viewer/text_viewer.h"

namespace {

using namespace tarn;

constexpr size_t kSize = 10u << 20;

std::string Make(int kind) {
  std::string s;
  s.reserve(kSize + 200);
  if (kind == 0) {
    for (int i = 0; s.size() < kSize; ++i)
      s += "\x1b[1;3" + std::to_string(i % 8) + "mLine " + std::to_string(i) + "\x1b[0m\tsome text of a BBS bulletin\r\n";
  } else if (kind == 1) {
    s.assign(kSize, 'x');
  } else {
    std::mt19937 rng(7);
    s.resize(kSize);
    for (char& c : s) c = static_cast<char>(rng());
  }
  return s;
}

const char* Name(int kind) { return kind == 0 ? "text" : kind == 1 ? "one_line" : "binary"; }

void BM_Index(benchmark::State& state) {
  const std::string bytes = Make(static_cast<int>(state.range(0)));
  size_t lines = 0;
  for (auto _ : state) {
    ViewerText t(bytes);
    lines = t.LineCount();
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Index)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LastPage(benchmark::State& state) {
  const std::string bytes = Make(static_cast<int>(state.range(0)));
  ViewerText t(bytes);
  const size_t last = t.LineCount() > 24 ? t.LineCount() - 24 : 0;
  for (auto _ : state)
    for (size_t r = 0; r < 24; ++r) benchmark::DoNotOptimize(t.Cells(last + r, 0, 80));
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LastPage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FindNothing(benchmark::State& state) {
  const std::string bytes = Make(static_cast<int>(state.range(0)));
  ViewerText t(bytes);
  for (auto _ : state) {
    size_t line = 0, col = 0;
    benchmark::DoNotOptimize(t.Find("NO SUCH WORD", line, col));
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FindNothing)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The real viewer: from start to the first screen's bar, then q.
void BM_TvklistOpens(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int kind = static_cast<int>(state.range(0));
  fs::path file = fs::temp_directory_path() / ("tvklist-bench-" + std::to_string(getpid()));
  std::ofstream(file, std::ios::binary) << Make(kind);
  long maxRss = 0;
  for (auto _ : state) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
      std::string f = file.string();
      char* argv[] = {const_cast<char*>(TVKLIST_BINARY), f.data(), nullptr};
      char* envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"), nullptr};
      execve(argv[0], argv, envp);
      _exit(127);
    }
    std::string out;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[8192];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        shown = out.find(" of ") != std::string::npos && out.find("Col 1") != std::string::npos;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!shown) state.SkipWithError("no first screen");
    // The last page too, then the peak of the viewer itself (the high-water
    // mark starts afresh at exec, so the benchmark's own memory is not in it).
    (void)!write(master, "\x1b[F", 3);
    auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < settle) {
      pollfd p{master, POLLIN, 0};
      char buf[8192];
      if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) break;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) maxRss = std::max(maxRss, std::atol(line.c_str() + 6));
    (void)!write(master, "q", 1);
    int st = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, &st, WNOHANG) == 0) {
      char buf[8192];
      (void)!read(master, buf, sizeof buf);
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        break;
      }
    }
    close(master);
    if (!shown) break;
  }
  fs::remove(file);
  state.SetLabel(Name(kind));
  state.counters["max_rss_kb"] = static_cast<double>(maxRss);
}
BENCHMARK(BM_TvklistOpens)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
