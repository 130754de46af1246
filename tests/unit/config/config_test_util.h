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
#include "session/session.h"
#include "support/config_samples.h"
#include "support/program_run.h"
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
  // Rows 23 and 24 as one text, as the sysop reads a file message.
  std::string MessageRows() const {
    std::string text;
    for (int row = 23; row <= 24; ++row) {
      std::string line = run.pc.con.Text(row, 2, 78);
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.empty()) continue;
      if (!text.empty()) text += ' ';
      text += line;
    }
    return text;
  }
};

}  // namespace tarn::test
