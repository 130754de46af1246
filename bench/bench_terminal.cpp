// The terminal side of the program: drawing the main menu's art, what a full
// repaint and a highlight change cost on the wire, the key decoder's speed,
// and what a waiting screen costs the processor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "screens/main_menu.h"
#include "session/session.h"
#include "support/scripted_host.h"
#include "term/key_decoder.h"
#include "term/term_output.h"

namespace tarn {
namespace {

// The main menu as the program draws it, with entry `item` highlighted.
Picture MainMenuPicture(int item, bool blinkOn = true) {
  ScriptedHost host;
  Session run(host);
  run.pc.MousePresent = 1;
  DrawMainMenu(run);
  HighlightMenuItem(run, item);
  PictureInput in;
  in.blinkOn = blinkOn;
  return ComposePicture(run.pc.con, in);
}

void BM_RenderMainMenuArt(benchmark::State& state) {
  ScriptedHost host;
  Session run(host);
  std::string_view art = ArtData("mainmenu");
  if (art.empty()) {
    state.SkipWithError("no mainmenu art");
    return;
  }
  for (auto _ : state) {
    RenderAt(run.pc, 1, 1, art);
    benchmark::DoNotOptimize(run.pc.con.Cells().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
  state.counters["art_bytes"] = static_cast<double>(art.size());
}
BENCHMARK(BM_RenderMainMenuArt);

OutputOptions Mode(int m) {
  return OutputOptions{m == 0 ? ColourMode::Ansi16 : m == 1 ? ColourMode::Linux16 : ColourMode::TrueColor, Charset::Utf8, {}};
}
const char* ModeName(int m) { return m == 0 ? "16colour" : m == 1 ? "linux" : "truecolor"; }

// Every cell sent again, as after a resize or a resume.
void BM_FullRepaint(benchmark::State& state) {
  int m = static_cast<int>(state.range(0));
  state.SetLabel(ModeName(m));
  Picture p = MainMenuPicture(1);
  TermWriter w(Mode(m));
  std::string out;
  size_t bytes = 0;
  for (auto _ : state) {
    w.Invalidate();
    out.clear();
    w.Render(p, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Arg(2);

// The highlight moving from one entry to the next (Down in the menu).
void BM_HighlightChange(benchmark::State& state) {
  int m = static_cast<int>(state.range(0));
  state.SetLabel(ModeName(m));
  Picture a = MainMenuPicture(1), b = MainMenuPicture(3);
  TermWriter w(Mode(m));
  std::string out;
  w.Render(a, out);
  size_t total = 0, frames = 0, most = 0;
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    w.Render(flip ? a : b, out);
    flip = !flip;
    total += out.size();
    most = std::max(most, out.size());
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = frames ? static_cast<double>(total) / static_cast<double>(frames) : 0;
  state.counters["max_bytes"] = static_cast<double>(most);
}
BENCHMARK(BM_HighlightChange)->Arg(0)->Arg(1)->Arg(2);

// A blink phase change on the main menu (its highlight markers blink).
void BM_BlinkPhase(benchmark::State& state) {
  Picture on = MainMenuPicture(1, true), off = MainMenuPicture(1, false);
  TermWriter w;
  std::string out;
  w.Render(on, out);
  bool flip = false;
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    w.Render(flip ? on : off, out);
    flip = !flip;
    bytes = out.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BlinkPhase);

void BM_DecodeTypingAndMouse(benchmark::State& state) {
  std::string input;
  for (int i = 0; i < 200; ++i) input += "Sysop Name\x1b[B\x1b[<35;40;12M\x1b[1;5D\xc3\xa9\r";
  KeyDecoder d;
  std::vector<TermEvent> out;
  double t = 0;
  for (auto _ : state) {
    out.clear();
    d.Feed(input, t, out);
    t += 1;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeTypingAndMouse);

// --- idle CPU of a waiting screen -------------------------------------------

// CPU time of a process in seconds (scheduler statistics: nanoseconds).
double CpuSeconds(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (sched >> ns) return ns * 1e-9;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream rest(s.substr(s.rfind(')') + 2));
  std::string field;
  double ut = 0, st = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) ut = std::stod(field);
    if (i == 15) st = std::stod(field);
  }
  return (ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Times the process went to sleep and woke again: each sleep in poll(2) is
// one voluntary context switch; the involuntary ones are counted too.
long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  long n = 0;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      n += std::stol(line.substr(line.find(':') + 1));
  return n;
}

struct Child {
  pid_t pid = -1;
  int master = -1;
  std::string output;
  // Reads output (answering nothing) until `text` shows or `seconds` pass.
  bool ReadUntil(const std::string& text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (!text.empty() && output.find(text) != std::string::npos) return true;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        char buf[8192];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return false;
        output.append(buf, static_cast<size_t>(n));
      }
    }
    return text.empty();
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

bool Start(Child& c, const std::vector<std::string>& argv, const std::vector<std::string>& env,
           const std::string& cwd = "") {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid < 0) return false;
  if (c.pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  return true;
}

void MeasureIdle(benchmark::State& state, Child& c) {
  const double seconds = 3.0;
  double cpu = 0;
  long wakeups = 0;
  for (auto _ : state) {
    double before = CpuSeconds(c.pid);
    long switches = ContextSwitches(c.pid);
    c.ReadUntil("", seconds);  // keep the terminal drained, as a terminal would
    cpu = CpuSeconds(c.pid) - before;
    wakeups = ContextSwitches(c.pid) - switches;
  }
  state.counters["cpu_percent"] = 100.0 * cpu / seconds;
  state.counters["wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
  state.counters["bytes_per_s"] = 0;
}

void BM_IdleCpuWaitingProbe(benchmark::State& state) {
  Child c;
  if (!Start(c, {TERM_PROBE_BINARY, "mouse"}, {"TERM=xterm-256color", "LANG=C.UTF-8", "TARNVIK_AUDIO=off"}) ||
      !c.ReadUntil("TERM PROBE", 10)) {
    state.SkipWithError("probe did not start");
    return;
  }
  c.ReadUntil("", 0.5);  // the rest of the first frame
  size_t before = c.output.size();
  MeasureIdle(state, c);
  state.counters["bytes_per_s"] = static_cast<double>(c.output.size() - before) / 3.0;
}
BENCHMARK(BM_IdleCpuWaitingProbe)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real program waiting in its main menu (status line ticking each second),
// or with `keys` sent there, waiting for `shown`.
void IdleInTheProgram(benchmark::State& state, const std::string& keys, const std::string& shown) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tarnset-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(TARNSET_SOURCE_DIR) / "demo", dir, fs::copy_options::recursive);
  {
    Child c;
    if (!Start(c, {TARNSET_BINARY, "TITLE OFF", "SOUND OFF"},
               {"TERM=xterm-256color", "LANG=C.UTF-8", "TARNVIK_AUDIO=off", "TARNVIK=" + (dir / "TARNVIK.INI").string(),
                "PATH=/usr/bin:/bin"},
               dir.string()) ||
        !c.ReadUntil("Configure Your BBS Node Settings", 15)) {
      state.SkipWithError("main menu not reached");
    } else if (!keys.empty() && (write(c.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()) ||
                                 !c.ReadUntil(shown, 10))) {
      state.SkipWithError("screen not reached");
    } else {
      c.ReadUntil("", 1.0);  // let the first second's status line pass
      size_t before = c.output.size();
      MeasureIdle(state, c);
      state.counters["bytes_per_s"] = static_cast<double>(c.output.size() - before) / 3.0;
    }
  }
  fs::remove_all(dir);
}

void BM_IdleCpuMainMenu(benchmark::State& state) { IdleInTheProgram(state, "", ""); }
BENCHMARK(BM_IdleCpuMainMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

// Waiting in a text field: the node screen's first field, opened by Enter.
void BM_IdleCpuTextField(benchmark::State& state) {
  IdleInTheProgram(state, "\r", "Enter The Total Number of");
}
BENCHMARK(BM_IdleCpuTextField)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();
