// The viewer on large files. In memory (10 MB: a BBS text file of short
// coloured lines, one line without any line end, random bytes): the whole
// line index, the last page, a search that finds nothing. And the real
// TVKLIST in a pseudo-terminal on files of 1, 10 and 200 MB, beside less on
// the same file in the same run: the first screen (from start until its last
// line shows), the last page (End, G for less) and the peak memory after it,
// each with TVKLIST's figure over less's as a ratio.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/vterm_screen.h"
#include "viewer/text_viewer.h"

namespace {

using namespace tarn;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

void BM_WholeIndex(benchmark::State& state) {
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
BENCHMARK(BM_WholeIndex)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LastPage(benchmark::State& state) {
  const std::string bytes = Make(static_cast<int>(state.range(0)));
  ViewerText t(bytes);
  const size_t n = t.LineCount();
  const size_t last = n > 24 ? n - 24 : 0;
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

// --- the real viewer beside less --------------------------------------------

// Plain numbered lines, so both show the same 24 lines on their first screen.
std::string LineText(size_t i) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "Line %09zu some text of a BBS bulletin, as sysops read it", i);
  return buf;
}

struct Viewed {
  double firstMs = -1, endMs = -1;
  long peakKb = 0;
};

// Runs argv in a 25x80 pseudo-terminal read through libvterm: the time until
// row 24 shows `first`, then `endKey` and the time until it shows `last`,
// the peak memory then (VmHWM: it starts afresh at exec), and `quit`.
std::optional<Viewed> View(const std::vector<std::string>& argv, const std::string& first, const std::string& endKey,
                           const std::string& last, const std::string& quit) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char* envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"),
                    const_cast<char*>("LESSHISTFILE=-"), const_cast<char*>("TARNVIK_AUDIO=off"), nullptr};
    execve(args[0], args.data(), envp);
    _exit(127);
  }
  tarn::test::VtermScreen vt(25, 80);
  auto until = [&](const std::string& row24) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      if (vt.Text(24, 1, static_cast<int>(row24.size())) == row24) return true;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[65536];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return false;
        vt.Feed(std::string_view(buf, static_cast<size_t>(n)));
        const std::string reply = vt.TakeReplies();  // device attributes, as a terminal answers
        if (!reply.empty()) (void)!write(master, reply.data(), reply.size());
      }
    }
    return false;
  };
  Viewed v;
  bool ok = until(first);
  v.firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (ok) {
    const auto sent = Clock::now();
    (void)!write(master, endKey.data(), endKey.size());
    ok = until(last);
    v.endMs = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) v.peakKb = std::atol(line.c_str() + 6);
  }
  (void)!write(master, quit.data(), quit.size());
  int st = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid, &st, WNOHANG) == 0) {
    char buf[8192];
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) {
      waitpid(pid, &st, 0);
      break;
    }
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
  }
  close(master);
  if (!ok) return std::nullopt;
  return v;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// TVKLIST and less on one file of range(0) MB, each run in turn.
void BM_TvklistBesideLess(benchmark::State& state) {
  const size_t megabytes = static_cast<size_t>(state.range(0));
  const fs::path file = fs::temp_directory_path() / ("tvklist-bench-" + std::to_string(getpid()) + ".txt");
  size_t lines = 0;
  {
    std::ofstream out(file, std::ios::binary);
    size_t written = 0;
    for (; written < (megabytes << 20); ++lines) {
      const std::string line = LineText(lines + 1) + "\n";
      out << line;
      written += line.size();
    }
  }
  const bool haveLess = access("/usr/bin/less", X_OK) == 0;
  // The first screen's last line, and the file's last line on the last page.
  const std::string first = LineText(24), last = LineText(lines);
  std::vector<double> tFirst, tEnd, tPeak, lFirst, lEnd, lPeak;
  for (auto _ : state) {
    auto t = View({TVKLIST_BINARY, file.string()}, first, "\x1b[F", last, "q");
    if (!t) {
      state.SkipWithError("TVKLIST showed no first screen or last page");
      break;
    }
    state.SetIterationTime(t->firstMs / 1000);
    tFirst.push_back(t->firstMs);
    tEnd.push_back(t->endMs);
    tPeak.push_back(static_cast<double>(t->peakKb));
    if (haveLess) {
      auto l = View({"/usr/bin/less", file.string()}, first, "G", last, "q");
      if (l) {
        lFirst.push_back(l->firstMs);
        lEnd.push_back(l->endMs);
        lPeak.push_back(static_cast<double>(l->peakKb));
      }
    }
  }
  fs::remove(file);
  state.counters["first_ms"] = Median(tFirst);
  state.counters["end_ms"] = Median(tEnd);
  state.counters["peak_kb"] = Median(tPeak);
  if (!lFirst.empty()) {
    state.counters["less_first_ms"] = Median(lFirst);
    state.counters["less_end_ms"] = Median(lEnd);
    state.counters["less_peak_kb"] = Median(lPeak);
    state.counters["first_ratio"] = Median(tFirst) / Median(lFirst);
    state.counters["end_ratio"] = Median(tEnd) / Median(lEnd);
    state.counters["peak_ratio"] = Median(tPeak) / Median(lPeak);
  } else {
    state.SetLabel("less not installed: no peer figures");
  }
}
BENCHMARK(BM_TvklistBesideLess)->Arg(1)->Arg(10)->Arg(200)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
