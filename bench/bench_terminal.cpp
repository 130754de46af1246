// The terminal side of the program: drawing the main menu's art, what a full
// repaint and a highlight change cost on the wire, the key decoder's speed,
// and what a waiting screen costs the processor, with a sound device present
// (SDL's dummy driver). Beside each of the real programs' figures, the same
// figure of its peer measured in the same run where the peer is installed:
// dialog for the menu and the idle screens, less for TVKLIST, as a ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <set>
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

// The process's threads now.
std::vector<std::string> Tasks(pid_t pid) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
    out.push_back(e.path().string());
  return out;
}

// CPU seconds of all the process's threads (scheduler statistics: nanoseconds).
double CpuSeconds(pid_t pid) {
  double total = 0;
  for (const std::string& t : Tasks(pid)) {
    std::ifstream sched(t + "/schedstat");
    double ns = 0;
    if (sched >> ns) total += ns * 1e-9;
  }
  return total;
}

// Times the process's threads went to sleep and woke again: each sleep is
// one voluntary context switch; the involuntary ones are counted too.
long ContextSwitches(pid_t pid) {
  long n = 0;
  for (const std::string& t : Tasks(pid)) {
    std::ifstream status(t + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        n += std::stol(line.substr(line.find(':') + 1));
  }
  return n;
}

// A line of /proc/PID/status in kB (VmHWM: peak resident memory).
double StatusKb(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
  return 0;
}

// Shared libraries mapped into the process: the loader's, the linked and the dlopen'ed ones.
size_t SharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libs;
  std::string line;
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) libs.insert(path);
  }
  return libs.size();
}

// The peer's program, where it is installed.
std::string Installed(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return dir + name;
  return "";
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
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 1, 20))) > 0) {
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

struct Idle {
  double cpuPercent = 0, wakeupsPerSecond = 0, bytesPerSecond = 0;
  int threads = 0;
};

// Three seconds of a waiting program, the terminal drained as a terminal would.
Idle MeasureIdle(Child& c) {
  const double seconds = 3.0;
  size_t bytes = c.output.size();
  double before = CpuSeconds(c.pid);
  long switches = ContextSwitches(c.pid);
  c.ReadUntil("", seconds);
  Idle i;
  i.cpuPercent = 100.0 * (CpuSeconds(c.pid) - before) / seconds;
  i.wakeupsPerSecond = static_cast<double>(ContextSwitches(c.pid) - switches) / seconds;
  i.bytesPerSecond = static_cast<double>(c.output.size() - bytes) / seconds;
  i.threads = static_cast<int>(Tasks(c.pid).size());
  return i;
}

void Report(benchmark::State& state, const Idle& i) {
  state.counters["cpu_percent"] = i.cpuPercent;
  state.counters["wakeups_per_s"] = i.wakeupsPerSecond;
  state.counters["bytes_per_s"] = i.bytesPerSecond;
  state.counters["threads"] = i.threads;
}

// The peer's figure beside ours and ours as a multiple of it (where it is
// not zero: a ratio to nothing says nothing).
void Beside(benchmark::State& state, const std::string& peer, const std::string& what, double ours, double theirs) {
  state.counters[peer + "_" + what] = theirs;
  if (theirs > 0) state.counters["x_" + peer + "_" + what] = ours / theirs;
}

// dialog waiting in a widget (`args` after dialog), idle as ours is measured.
bool DialogIdle(const std::vector<std::string>& args, Idle* out) {
  std::string dialog = Installed("dialog");
  if (dialog.empty()) return false;
  Child d;
  std::vector<std::string> argv = {dialog};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!Start(d, argv, {"TERM=xterm-256color", "LANG=C.UTF-8"}) || !d.ReadUntil(args[1], 10)) return false;
  d.ReadUntil("", 0.5);
  *out = MeasureIdle(d);
  return true;
}

const std::vector<std::string> kDialogMenu = {"--menu",  "Main Menu", "20", "70", "6", "1", "Node Settings",
                                              "2",       "Doors",     "3",  "Protocols", "4", "CD-ROMs",
                                              "5",       "Help",      "6",  "Done"};

void BM_IdleCpuWaitingProbe(benchmark::State& state) {
  Child c;
  if (!Start(c, {TERM_PROBE_BINARY, "mouse"}, {"TERM=xterm-256color", "LANG=C.UTF-8", "TARNVIK_AUDIO=off"}) ||
      !c.ReadUntil("TERM PROBE", 10)) {
    state.SkipWithError("probe did not start");
    return;
  }
  c.ReadUntil("", 0.5);  // the rest of the first frame
  for (auto _ : state) Report(state, MeasureIdle(c));
}
BENCHMARK(BM_IdleCpuWaitingProbe)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real program waiting in its main menu (status line ticking each second),
// or with `keys` sent there, waiting for `shown`; a sound device present
// (SDL's dummy driver), so an audio thread would be counted.
void IdleInTheProgram(benchmark::State& state, const std::vector<std::string>& args, const std::string& keys,
                      const std::string& shown, const std::vector<std::string>& peer) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tarnset-bench-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(TARNSET_SOURCE_DIR) / "demo", dir, fs::copy_options::recursive);
  {
    Child c;
    std::vector<std::string> argv = {TARNSET_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!Start(c, argv,
               {"TERM=xterm-256color", "LANG=C.UTF-8", "SDL_AUDIODRIVER=dummy",
                "TARNVIK=" + (dir / "TARNVIK.INI").string(), "PATH=/usr/bin:/bin"},
               dir.string()) ||
        !c.ReadUntil("Configure Your BBS Node Settings", 15)) {
      state.SkipWithError("main menu not reached");
    } else if (!keys.empty() && (write(c.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()) ||
                                 !c.ReadUntil(shown, 10))) {
      state.SkipWithError("screen not reached");
    } else {
      // The first second's status line, and a sound just played, pass.
      c.ReadUntil("", 1.5);
      Idle ours;
      for (auto _ : state) ours = MeasureIdle(c);
      Report(state, ours);
      Idle theirs;
      if (DialogIdle(peer, &theirs)) {
        Beside(state, "dialog", "wakeups_per_s", ours.wakeupsPerSecond, theirs.wakeupsPerSecond);
        Beside(state, "dialog", "cpu_percent", ours.cpuPercent, theirs.cpuPercent);
      } else {
        state.SetLabel("dialog not installed");
      }
    }
  }
  fs::remove_all(dir);
}

void BM_IdleCpuMainMenu(benchmark::State& state) { IdleInTheProgram(state, {"TITLE OFF"}, "", "", kDialogMenu); }
BENCHMARK(BM_IdleCpuMainMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleCpuMainMenuSoundOff(benchmark::State& state) {
  IdleInTheProgram(state, {"TITLE OFF", "SOUND OFF"}, "", "", kDialogMenu);
}
BENCHMARK(BM_IdleCpuMainMenuSoundOff)->Iterations(1)->Unit(benchmark::kMillisecond);

// Waiting in a text field: the node screen's first field, opened by Enter
// (which plays effect 1, so the device has opened and closed again).
void BM_IdleCpuTextField(benchmark::State& state) {
  IdleInTheProgram(state, {"TITLE OFF"}, "\r", "Enter The Total Number of",
                   {"--inputbox", "Enter The Total Number of Nodes", "10", "60", "1"});
}
BENCHMARK(BM_IdleCpuTextField)->Iterations(1)->Unit(benchmark::kMillisecond);

// One move in a menu: the time from the key to the first byte of the answer
// and the bytes of the answer (until 50 ms pass without output); medians
// over 20 moves, ours in the main menu, dialog's in a menu of six.
struct Moves {
  double latencyMs = 0, bytes = 0;
};

// `csi`: the cursor keys' prefix in the mode the program asked for (dialog's
// curses turns application mode on: ESC O; TARNSET does not: ESC [). Down and
// Up by turns, so a menu that does not wrap moves every time.
Moves MeasureMoves(Child& c, const std::string& csi) {
  std::vector<double> latency, bytes;
  for (int i = 0; i < 20; ++i) {
    c.ReadUntil("", 0.2);
    size_t before = c.output.size();
    auto sent = std::chrono::steady_clock::now();
    const std::string key = csi + (i % 2 ? "A" : "B");
    if (write(c.master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
    double first = -1;
    auto quiet = sent;
    for (;;) {
      pollfd p{c.master, POLLIN, 0};
      int ready = poll(&p, 1, 1);
      auto now = std::chrono::steady_clock::now();
      if (ready > 0) {
        char buf[8192];
        ssize_t n = read(c.master, buf, sizeof buf);
        if (n <= 0) break;
        c.output.append(buf, static_cast<size_t>(n));
        if (first < 0) first = std::chrono::duration<double, std::milli>(now - sent).count();
        quiet = now;
      } else if (first >= 0 && now - quiet > std::chrono::milliseconds(50)) {
        break;
      } else if (now - sent > std::chrono::seconds(2)) {
        break;
      }
    }
    if (first >= 0) latency.push_back(first);
    bytes.push_back(static_cast<double>(c.output.size() - before));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  return {median(latency), median(bytes)};
}

void BM_MenuMoveBesideDialog(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tarnset-bench-move-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(fs::path(TARNSET_SOURCE_DIR) / "demo", dir, fs::copy_options::recursive);
  Moves ours;
  {
    Child c;
    if (!Start(c, {TARNSET_BINARY, "TITLE OFF", "SOUND OFF"},
               {"TERM=xterm-256color", "LANG=C.UTF-8", "TARNVIK_AUDIO=off", "TARNVIK=" + (dir / "TARNVIK.INI").string(),
                "PATH=/usr/bin:/bin"},
               dir.string()) ||
        !c.ReadUntil("Configure Your BBS Node Settings", 15)) {
      state.SkipWithError("main menu not reached");
      fs::remove_all(dir);
      return;
    }
    c.ReadUntil("", 1.0);
    for (auto _ : state) ours = MeasureMoves(c, "\x1b[");
  }
  fs::remove_all(dir);
  state.counters["latency_ms"] = ours.latencyMs;
  state.counters["bytes_per_move"] = ours.bytes;
  std::string dialog = Installed("dialog");
  Child d;
  std::vector<std::string> argv = {dialog};
  argv.insert(argv.end(), kDialogMenu.begin(), kDialogMenu.end());
  if (dialog.empty() || !Start(d, argv, {"TERM=xterm-256color", "LANG=C.UTF-8"}) || !d.ReadUntil("Main Menu", 10)) {
    state.SetLabel("dialog not installed");
    return;
  }
  d.ReadUntil("", 0.5);
  Moves theirs = MeasureMoves(d, "\x1bO");
  Beside(state, "dialog", "latency_ms", ours.latencyMs, theirs.latencyMs);
  Beside(state, "dialog", "bytes_per_move", ours.bytes, theirs.bytes);
}
BENCHMARK(BM_MenuMoveBesideDialog)->Iterations(1)->Unit(benchmark::kMillisecond);

// TVKLIST while the sysop reads (a 1 MB text on its first screen, nothing
// pressed): shared libraries loaded, wake-ups and processor, peak memory;
// beside less on the same file.
struct Reading {
  double libraries = 0, peakKb = 0;
  Idle idle;
};

bool MeasureReading(const std::vector<std::string>& argv, const std::string& first, Reading* r) {
  Child c;
  if (!Start(c, argv, {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}) || !c.ReadUntil(first, 10))
    return false;
  c.ReadUntil("", 0.5);
  r->idle = MeasureIdle(c);
  r->libraries = static_cast<double>(SharedLibraries(c.pid));
  r->peakKb = StatusKb(c.pid, "VmHWM");
  return true;
}

void BM_TvklistReadingBesideLess(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("tarnset-bench-read-" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; out.tellp() < (1 << 20); ++i) out << "Line " << i << " of the text a sysop reads in TVKLIST\r\n";
  }
  Reading ours, theirs;
  bool ok = false;
  for (auto _ : state) ok = MeasureReading({TVKLIST_BINARY, file.string()}, "Line 1 ", &ours);
  if (!ok) {
    state.SkipWithError("TVKLIST did not show the file");
  } else {
    state.counters["libraries"] = ours.libraries;
    state.counters["wakeups_per_s"] = ours.idle.wakeupsPerSecond;
    state.counters["cpu_percent"] = ours.idle.cpuPercent;
    state.counters["peak_kb"] = ours.peakKb;
    std::string less = Installed("less");
    if (!less.empty() && MeasureReading({less, file.string()}, "Line 1 ", &theirs)) {
      Beside(state, "less", "libraries", ours.libraries, theirs.libraries);
      Beside(state, "less", "wakeups_per_s", ours.idle.wakeupsPerSecond, theirs.idle.wakeupsPerSecond);
      Beside(state, "less", "peak_kb", ours.peakKb, theirs.peakKb);
    } else {
      state.SetLabel("less not installed");
    }
  }
  fs::remove(file);
}
BENCHMARK(BM_TvklistReadingBesideLess)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();
