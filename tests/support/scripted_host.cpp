/*
 * Plays a queue of keys, mouse moves and button changes to a program on a simulated clock, with
 * files in a temporary folder. The script calls append steps, and Deliver hands over those that
 * are due whenever the program asks for input or idles. Time moves in Idle, by idleStep, so a
 * session runs without real waiting and gives the same result each time. Tones and started
 * programs are recorded for the test to look at, not carried out.
 */
#include "support/scripted_host.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarn {

namespace fs = std::filesystem;

ScriptedHost::ScriptedHost() {
  std::string tmpl = (fs::temp_directory_path() / "tarnset-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  env["TARNVIK_DRIVE_C"] = dir_.string();
  // tm_year counts from 1900 and tm_mon from 0, so the clock starts on Wednesday 3 March 1993 at
  // 14:05:09.
  base_tm_.tm_year = 93;
  base_tm_.tm_mon = 2;
  base_tm_.tm_mday = 3;
  base_tm_.tm_wday = 3;
  base_tm_.tm_hour = 14;
  base_tm_.tm_min = 5;
  base_tm_.tm_sec = 9;
  base_tm_.tm_isdst = -1;
  console_.onBell = [this] { Bell(); };
}

ScriptedHost::~ScriptedHost() {
  // The file services go before the folder they work in; the error code keeps remove_all from
  // throwing out of the destructor.
  fs_.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

// Takes over the conditions set by At, When and After and clears them, so they hold for this one
// step; -1 and an empty text mean no condition.
ScriptedHost& ScriptedHost::Push(Step s) {
  s.at = pendingAt_;
  s.when = pendingWhen_;
  s.after = pendingAfter_;
  pendingAt_ = -1;
  pendingAfter_ = -1;
  pendingWhen_.clear();
  steps_.push_back(std::move(s));
  return *this;
}

ScriptedHost& ScriptedHost::At(double seconds) {
  pendingAt_ = seconds;
  return *this;
}
ScriptedHost& ScriptedHost::When(const std::string& text) {
  pendingWhen_ = text;
  return *this;
}
ScriptedHost& ScriptedHost::After(double seconds) {
  pendingAfter_ = seconds;
  return *this;
}

ScriptedHost& ScriptedHost::Key(int ascii, int scan) {
  Step s;
  s.kind = Kind::Key;
  s.key = PcKey{static_cast<uint8_t>(ascii), static_cast<uint8_t>(scan)};
  return Push(s);
}

// A condition set before Type holds back the first key; the others follow it in the queue without
// one of their own.
ScriptedHost& ScriptedHost::Type(const std::string& text) {
  bool first = true;
  for (char c : text) {
    if (!first) {
      pendingAt_ = -1;
      pendingWhen_.clear();
      pendingAfter_ = -1;
    }
    // The same key the terminal decoder makes of this byte, so a screen test
    // types exactly what a user at a terminal does ('+' is keypad plus there).
    auto k = KeyForTypedByte(static_cast<uint8_t>(c));
    if (k) Key(k->ascii, k->scan);
    first = false;
  }
  return *this;
}

ScriptedHost& ScriptedHost::Mouse(int row, int col) {
  Step s;
  s.kind = Kind::Move;
  s.row = row;
  s.col = col;
  return Push(s);
}

ScriptedHost& ScriptedHost::Button(int bits) {
  Step s;
  s.kind = Kind::Buttons;
  s.bits = bits;
  return Push(s);
}

// At(3).Click(r, c) puts the condition on the move: move and press come at 3 s, the release no
// sooner than 0.05 s after the press, so the program can see the button down.
ScriptedHost& ScriptedHost::Click(int row, int col) {
  Mouse(row, col);
  Button(1);
  After(0.05);
  return Button(0);
}

bool ScriptedHost::WindowShows(const std::string& text) const {
  for (int r = 1; r <= window_.Rows(); ++r) {
    std::string row;
    for (int c = 1; c <= window_.Cols(); ++c) row += static_cast<char>(window_.At(r, c).ch);
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// Steps go strictly in order: one that isn't due holds back those behind it, even if their own
// conditions are met. A step with several conditions needs them all.
void ScriptedHost::Deliver() {
  while (!steps_.empty()) {
    Step& s = steps_.front();
    if (s.at >= 0 && now_ < s.at) return;
    if (s.after >= 0 && now_ < lastStepTime_ + s.after) return;
    if (!s.when.empty() && !console_.Find(s.when) && !WindowShows(s.when)) return;
    switch (s.kind) {
      case Kind::Key: keys_.push_back(s.key); break;
      case Kind::Move: {
        MouseReport m;
        m.row = s.row;
        m.col = s.col;
        m.motion = true;
        // Held bits become the report's button number, left before middle before right when
        // several are down, and 3 for none.
        m.button = (buttons_ & 1) ? 0 : (buttons_ & 4) ? 1 : (buttons_ & 2) ? 2 : 3;
        mouse.Report(m, s.row, s.col);
        break;
      }
      case Kind::Buttons: ReportButtons(s.bits); break;
    }
    lastStepTime_ = now_;
    steps_.pop_front();
  }
  mouse.Tick(now_);
}

// Each change of the held bits as the press or release report a terminal
// sends, in the cell the mouse is in (the pointer's, before any move).
void ScriptedHost::ReportButtons(int bits) {
  static constexpr int kReportButton[3] = {0, 2, 1};  // bit 1 left, 2 right, 4 middle
  int row = mouse.ReportedRow() ? mouse.ReportedRow() : mouse.Row();
  int col = mouse.ReportedCol() ? mouse.ReportedCol() : mouse.Col();
  for (int b = 0; b < 3; ++b) {
    int bit = 1 << b;
    // Going from bits 1 to bits 2 sends two reports, a release of button 0 and then a press of
    // button 2; unchanged bits send nothing.
    if ((bits & bit) == (buttons_ & bit)) continue;
    MouseReport m;
    m.row = row;
    m.col = col;
    m.button = kReportButton[b];
    m.release = (bits & bit) == 0;
    mouse.Report(m, row, col);
  }
  buttons_ = bits;
}

// Finding no key costs one Idle, so a loop that polls here moves the clock on. A key that falls
// due during that Idle is returned by the next call. KeyWaiting leaves the clock alone.
std::optional<PcKey> ScriptedHost::ReadKey() {
  Deliver();
  if (keys_.empty()) {
    Idle();
    return std::nullopt;
  }
  PcKey k = keys_.front();
  keys_.pop_front();
  return k;
}

bool ScriptedHost::KeyWaiting() {
  Deliver();
  return !keys_.empty();
}

void ScriptedHost::Idle() {
  now_ += idleStep;
  // Ends a session whose program waits for something the script never brings, which would
  // otherwise loop for ever.
  if (now_ > timeLimit) throw std::runtime_error("scripted session ran past its time limit");
  Deliver();
  if (onIdle) onIdle(*this);
}

int ScriptedHost::MouseReset() {
  mouse.Reset();
  return mouseButtons;
}

int ScriptedHost::MousePresses(int button) {
  Deliver();
  return mouse.Presses(button);
}

void ScriptedHost::MousePixel(int* x, int* y) {
  Deliver();
  mouse.Pixel(x, y);
}

int ScriptedHost::MouseButtons() {
  Deliver();
  return mouse.Buttons();
}

void ScriptedHost::MouseShow() { mouse.Show(); }
void ScriptedHost::MouseHide() { mouse.Hide(); }
void ScriptedHost::MouseMoveTo(int x, int y) { mouse.MoveTo(x, y); }

// Strictly later than now: both 2.0 and 2.7 give 3.0.
double ScriptedHost::NextWallSecond() { return std::floor(now_) + 1.0; }

std::tm ScriptedHost::LocalTime() {
  std::tm t = base_tm_;
  t.tm_sec += static_cast<int>(now_);
  // mktime carries the overflow: 51 s into the session tm_sec is 60, which becomes 14:06:00.
  std::mktime(&t);
  return t;
}

void ScriptedHost::Tone(double hz, double start, double seconds) { tones.push_back({hz, start, seconds}); }

DosFs& ScriptedHost::Files() {
  if (!fs_) {
    // The environment and workDir are taken at the first call, so set them before it; DosFs
    // doesn't see later changes to env, though GetEnv does.
    auto envCopy = env;
    fs_ = std::make_unique<DosFs>(
        [envCopy](const std::string& name) -> std::optional<std::string> {
          auto it = envCopy.find(name);
          if (it == envCopy.end()) return std::nullopt;
          return it->second;
        },
        (workDir.empty() ? dir_ : dir_ / workDir).string());
  }
  return *fs_;
}

std::optional<std::string> ScriptedHost::GetEnv(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

int ScriptedHost::RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& programEnv) {
  // Nothing is started. Both lists grow together, so the same index in each belongs to the same
  // run.
  programsRun.emplace_back(program, args);
  programEnvs.push_back(programEnv);
  return programStatus;
}

std::string ScriptedHost::FindProgram(const std::string& name) {
  auto it = programs.find(name);
  return it == programs.end() ? std::string() : it->second;
}

void ScriptedHost::WriteFile(const std::string& rel, const std::string& bytes) {
  fs::path p = dir_ / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, just as an empty one does; FileExists tells them apart.
std::string ScriptedHost::ReadFile(const std::string& rel) const {
  std::ifstream in(dir_ / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ScriptedHost::FileExists(const std::string& rel) const { return fs::exists(dir_ / rel); }

}  // namespace tarn
