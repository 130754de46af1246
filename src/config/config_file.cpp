#include "config/config_file.h"

#include <cstdio>

#include "app/run.h"
#include "config/config_lines.h"
#include "config/file_message.h"
#include "console/input.h"
#include "dos/dosfs.h"

namespace tarn {

namespace {

std::string JoinLines(const ConfigLines& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\r\n");
  return text;
}

bool ReadLines(Run& run, const std::string& path, ConfigLines& lines, int* error) {
  lines.clear();
  auto file = run.host.Files().Open(path, OpenMode::Read, error);
  if (!file) return false;
  std::string line;
  while (file->ReadLine(line)) lines.push_back(line);
  file->Close();
  return true;
}

// TARNVIK.TMP beside the file, so the last step is a rename within one
// directory. The file services take both names within that directory.
constexpr const char* kTempName = "TARNVIK.TMP";

// The configuration's name with ".BAK" for its last four characters.
std::string BackupName(const Run& run) {
  const std::string& p = run.ConfigPath;
  size_t slash = p.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return (name.size() >= 4 ? name.substr(0, name.size() - 4) : name) + ".BAK";
}

std::string SaveFailure(const std::string& why) {
  return why.empty() ? std::string("TARNVIK.INI not saved; the old file is unchanged") : why;
}

std::string Today(Run& run) {
  std::tm t = run.host.LocalTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

}  // namespace

void WriteDefaultConfig(Run& run) {
  DosFs& fs = run.host.Files();
  std::string why;
  std::string text = JoinLines(DefaultConfigLines(fs.CurrentDrive()));
  if (!fs.SafeReplace(run.ConfigPath, text, kTempName, std::string(), &why)) {
    ShowFileMessage(run, "No default configuration written. " + SaveFailure(why));
    return;
  }
  SetupConfig& cfg = run.cfg;
  cfg.nodes[1].baud = "AUTO";
  cfg.nodes[1].comPort = "1";
  cfg.nodes[1].lock = "NO LOCK";
  cfg.bbsType = "GAP";
  cfg.bbsData = "DOOR.SYS";

  const std::string keyPath = run.ProgramDir + "TARNVIK.KEY";
  int error = 0;
  auto key = fs.Open(keyPath, OpenMode::Write, &error);
  bool ok = key && key->WriteLine(Today(run));
  ok = key && key->Close() && ok;
  if (!ok) ShowFileMessage(run, "Cannot write " + keyPath + ": " + DosErrorText(key ? kDosWriteFault : error));
}

void ReadConfig(Run& run) {
  DosFs& fs = run.host.Files();
  if (!fs.Exists(run.ConfigPath)) {
    WriteDefaultConfig(run);
    // Trying again and again would hang; the message has told the sysop why.
    if (!fs.Exists(run.ConfigPath)) EndProgram(1);
  }
  ConfigLines lines;
  int error = 0;
  if (!ReadLines(run, run.ConfigPath, lines, &error)) {
    run.cfg.nodeCount = "1";
    ShowFileMessage(run, "Cannot read " + run.ConfigPath + ": " + DosErrorText(error));
    return;
  }
  ReadConfigLines(run.cfg, lines);
}

bool WriteConfig(Run& run) {
  DosFs& fs = run.host.Files();
  ConfigLines old;
  if (fs.Exists(run.ConfigPath)) {
    int error = 0;
    if (!ReadLines(run, run.ConfigPath, old, &error)) {
      ShowFileMessage(run, std::string("TARNVIK.INI not saved: cannot read the old file (") + DosErrorText(error) +
                               "); it is unchanged");
      return false;
    }
  } else {
    // Gone since it was read: save everything in the default layout.
    old = DefaultConfigLines(fs.CurrentDrive());
  }
  std::string text = BuildConfigText(run.cfg, old);
  std::string why;
  if (!fs.SafeReplace(run.ConfigPath, text, kTempName, BackupName(run), &why)) {
    ShowFileMessage(run, SaveFailure(why));
    return false;
  }
  return true;
}

void PrepareCdromSection(Run& run) { PrepareCdromSection(run.cfg); }

bool LoadConfigLines(Run& run, std::vector<std::string>& lines) {
  int error = 0;
  return ReadLines(run, run.ConfigPath, lines, &error);
}

}  // namespace tarn
