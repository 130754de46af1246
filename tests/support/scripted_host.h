#pragma once
// The test host: virtual clock, scripted keys and mouse, recorded tones and
// real files in a temporary folder mapped as drive C. A screen test reads
// like a session: "when this text shows, press these keys; expect...".
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/dosfs.h"
#include "host/host.h"
#include "host/keys.h"
#include "host/mouse_driver.h"

namespace tarn {

struct RecordedTone {
  double hz, start, seconds;
};

class ScriptedHost : public Host {
 public:
  // Makes a fresh temporary folder (removed on destruction) as drive C and the
  // working directory.
  ScriptedHost();
  ~ScriptedHost() override;

  // --- the script ------------------------------------------------------
  // Each step falls due at a virtual time or once the screen shows a text,
  // and only after the steps before it have happened.
  ScriptedHost& At(double seconds);          // next steps due at this time
  ScriptedHost& When(const std::string& cp437Text);  // next steps due when shown
  ScriptedHost& After(double seconds);       // due this long after the last step
  ScriptedHost& Key(int ascii, int scan);
  ScriptedHost& Type(const std::string& text);  // printable characters, US scan codes
  // The user's mouse, as a terminal reports it: a move to another cell
  // takes the pointer there, a move to the cell the mouse is already in does
  // nothing (even when the program parked the pointer elsewhere).
  ScriptedHost& Mouse(int row, int col);        // the mouse moves to a cell
  ScriptedHost& Button(int bits);               // button bits down (0 = all up)
  ScriptedHost& Click(int row, int col);        // move, press and release the left button

  bool ScriptDone() const { return steps_.empty(); }
  // Called after every idle step: lets a test look at the screen mid-way.
  std::function<void(ScriptedHost&)> onIdle;
  // Virtual seconds each idle step advances (default 10 ms).
  double idleStep = 0.01;
  // Safety net: a test that waits past this virtual time fails instead of hanging.
  double timeLimit = 3600;

  // --- what happened ---------------------------------------------------------
  std::vector<RecordedTone> tones;
  int bells = 0;
  int mouseButtons = 3;  // what MouseReset reports; 0 = no mouse
  // The driver the terminal host plays too, fed the scripted mouse as reports.
  MouseDriver mouse;
  std::vector<std::pair<std::string, std::vector<std::string>>> programsRun;
  int programStatus = 0;
  std::map<std::string, std::string> env;
  std::map<std::string, std::string> programs;  // FindProgram answers

  const std::filesystem::path& Dir() const { return dir_; }
  // Write or read a file in the temporary folder (host path relative to it).
  void WriteFile(const std::string& rel, const std::string& bytes);
  std::string ReadFile(const std::string& rel) const;
  bool FileExists(const std::string& rel) const;
  // Pin the calendar (default: Wednesday 3 March 1993, 14:05:09).
  void SetLocalTime(const std::tm& t) { base_tm_ = t; }

  // --- Host -------------------------------------------------------------------
  Console& Screen() override { return console_; }
  // A window of windowRows x windowCols (set them before the first call;
  // a change is followed at the next call).
  CellGrid* Window() override {
    if (window_.Rows() != windowRows || window_.Cols() != windowCols) window_.Resize(windowRows, windowCols);
    return &window_;
  }
  int windowRows = kRows, windowCols = kCols;
  std::optional<PcKey> ReadKey() override;
  bool KeyWaiting() override;
  int MouseReset() override;
  int MousePresses(int button) override;
  void MousePixel(int* x, int* y) override;
  int MouseButtons() override;
  void MouseShow() override;
  void MouseHide() override;
  void MouseMoveTo(int x, int y) override;
  double Now() override { return now_; }
  std::tm LocalTime() override;
  void Idle() override;
  double NextWallSecond() override;  // the calendar's seconds start at whole virtual seconds
  void Tone(double hz, double start, double seconds) override;
  void Bell() override { ++bells; }
  DosFs& Files() override;
  std::optional<std::string> GetEnv(const std::string& name) override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& programEnv = {}) override;
  std::vector<std::vector<std::string>> programEnvs;  // the env of each program run
  std::string FindProgram(const std::string& name) override;

  // Recreate the file services after env changes (drive map is read once).
  void ResetFiles() { fs_.reset(); }
  // The working directory, relative to Dir() (empty: Dir() itself); read
  // when the file services are made.
  std::string workDir;

 private:
  enum class Kind { Key, Move, Buttons };
  struct Step {
    Kind kind = Kind::Key;
    PcKey key;
    int row = 0, col = 0, bits = 0;
    double at = -1;           // due time, or -1
    std::string when;         // due when shown, or empty
    double after = -1;        // due this long after the previous step happened
  };
  void Deliver();  // moves due steps into the buffers
  bool WindowShows(const std::string& text) const;
  void ReportButtons(int bits);
  ScriptedHost& Push(Step s);

  Console console_;
  CellGrid window_;
  std::filesystem::path dir_;
  std::unique_ptr<DosFs> fs_;
  std::deque<Step> steps_;
  double pendingAt_ = -1, pendingAfter_ = -1;
  std::string pendingWhen_;
  double lastStepTime_ = 0;
  std::deque<PcKey> keys_;
  double now_ = 0;
  int buttons_ = 0;  // bits the script holds down
  std::tm base_tm_{};
};

}  // namespace tarn
