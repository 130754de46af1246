#pragma once
// The configuration tests' fixture: the program run of every test, with
// helpers to write and read TARNVIK.INI as lines.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_lines.h"
#include "config/file_message.h"
#include "host/keys.h"
#include "session/session.h"
#include "support/config_samples.h"
#include "support/program_run.h"
#include "support/screen.h"
#include "support/scripted_host.h"

namespace tarn::test {

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Lines of a file whose every line must end in CR LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without CR LF: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "bare CR or LF in " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

class ConfigTest : public ::testing::Test, protected ProgramRun {
 protected:
  void WriteIni(const std::vector<std::string>& lines) { ProgramRun::WriteIni(Join(lines)); }
  std::vector<std::string> IniLines() const { return CrLfLines(Ini()); }

  void Doors(std::initializer_list<std::string> names) {
    int i = 0;
    for (const auto& n : names) run.config.cfg.doorNames[++i] = DoorEntry(n);
    run.config.cfg.doorCount = i;
  }

  // Reads `lines` as TARNVIK.INI into the run.
  void Read(const std::vector<std::string>& lines) {
    WriteIni(lines);
    ReadConfig(run.config);
  }

  // A save told as the screens tell it: the message rows, the beep, the pause.
  bool SaveShown() { return ShowSaveResult(run.pc, run.sound, WriteConfig(run.config)); }
  // A save's result told as the screens tell it, a key coming `after`
  // seconds on: what rows 23 and 24 said just before the key (empty when
  // the message was gone by then), and whether the key was taken.
  struct Told {
    bool saved = false;
    std::string rows;
    bool keyTaken = false;
  };
  Told TellWithKeyAfter(const ConfigSave& save, double after = 5) {
    Told told;
    const double due = host.Now() + after;
    host.At(due).Key(' ', kScanSpace);
    host.onIdle = [&](ScriptedHost& h) {
      if (h.Now() >= due - 0.5 && h.Now() < due) told.rows = MessageRows();
    };
    told.saved = ShowSaveResult(run.pc, run.sound, save);
    host.onIdle = nullptr;
    told.keyTaken = host.ScriptDone() && !host.KeyWaiting();
    return told;
  }
  std::string MessageRows() const { return test::MessageRows(run.pc.con); }
};

}  // namespace tarn::test
