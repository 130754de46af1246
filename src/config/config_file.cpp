#include "config/config_file.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/run.h"
#include "config/config_lines.h"
#include "config/config_lock.h"
#include "config/file_message.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"

namespace tarn {

namespace {

std::string JoinLines(const ConfigLines& lines) {
  std::string text;
  for (const std::string& l : lines) text.append(l).append("\r\n");
  return text;
}

std::string NotAFile(const std::string& path, const std::string& kind) { return path + " is " + kind + ", not a file"; }

// Why a file cannot be read: it is no file (then it is never opened, as the
// read would block or never end), or the DOS error of opening it.
struct ReadFailure {
  std::string notAFile;  // "C:\TARNVIK\TARNVIK.INI is a FIFO, not a file"
  int error = 0;
};

bool ReadLines(Run& run, const std::string& path, ConfigLines& lines, ReadFailure* why) {
  lines.clear();
  DosFs& fs = run.pc.host.Files();
  if (std::string kind = fs.NonRegularKind(path); !kind.empty()) {
    why->notAFile = NotAFile(path, kind);
    return false;
  }
  auto file = fs.Open(path, OpenMode::Read, &why->error);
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

// The configuration's name alone, for messages.
std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Today(Run& run) {
  std::tm t = run.pc.host.LocalTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

// The default file and the marker; the reason when the default file could
// not be written, else empty. A marker that could not be written is noted.
std::string WriteDefaultFiles(Run& run, std::vector<FileNote>& notes) {
  DosFs& fs = run.pc.host.Files();
  std::string why;
  std::string text = JoinLines(DefaultConfigLines(fs.CurrentDrive()));
  if (!fs.SafeReplace(run.ConfigPath, text, kTempName, std::string(), &why)) {
    why = "No default configuration written. " + (why.empty() ? FileName(run.ConfigPath) + " not saved" : why);
    notes.push_back({why, {}});
    return why;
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
  if (!ok) notes.push_back({"Cannot write " + keyPath + ": " + DosErrorText(key ? kDosWriteFault : error), keyPath});
  return std::string();
}

}  // namespace

std::vector<FileNote> WriteDefaultConfig(Run& run) {
  std::vector<FileNote> notes;
  WriteDefaultFiles(run, notes);
  return notes;
}

ConfigRead ReadConfig(Run& run) {
  ConfigRead result;
  DosFs& fs = run.pc.host.Files();
  if (!fs.Exists(run.ConfigPath)) {
    std::string why = WriteDefaultFiles(run, result.notes);
    // Trying again and again would hang: the run cannot go on.
    if (!fs.Exists(run.ConfigPath)) {
      result.fatal = why.empty() ? "No default configuration written: " + run.ConfigPath : why;
      return result;
    }
  }
  ConfigLines lines;
  ReadFailure why;
  if (!ReadLines(run, run.ConfigPath, lines, &why)) {
    run.cfg.nodeCount = "1";
    result.notes.push_back({!why.notAFile.empty() ? why.notAFile
                                                  : "Cannot read " + run.ConfigPath + ": " + DosErrorText(why.error),
                            {}});
    return result;
  }
  ReadConfigLines(run.cfg, lines);
  run.configOnDisk = JoinLines(lines);
  run.configRead = true;
  result.read = true;
  return result;
}

std::string ProgramDirOf(const std::string& tarnvik) {
  const bool hostPath = !tarnvik.empty() && tarnvik[0] == '/';
  std::string value = hostPath ? tarnvik : UpperAscii(tarnvik);
  size_t at = UpperAscii(value).find("TARNVIK.INI");
  return at == std::string::npos ? std::string() : value.substr(0, at);
}

std::string ConfigSave::Message() const {
  if (!saved) return failure;
  if (!otherVersionKeptAs.empty())
    return "TARNVIK.INI was changed by another program; its version is kept as " + otherVersionKeptAs;
  if (savedAgainInFull) return "TARNVIK.INI had been removed by another program; it is saved again in full";
  return std::string();
}

ConfigSave WriteConfig(Run& run) {
  ConfigSave result;
  DosFs& fs = run.pc.host.Files();
  ConfigLines old;
  if (fs.Exists(run.ConfigPath)) {
    ReadFailure why;
    if (!ReadLines(run, run.ConfigPath, old, &why)) {
      result.failure = "TARNVIK.INI not saved: " +
                       (!why.notAFile.empty()
                            ? why.notAFile
                            : std::string("cannot read the old file (") + DosErrorText(why.error) + ")") +
                       "; it is unchanged";
      return result;
    }
    if (run.configRead && JoinLines(old) != run.configOnDisk) result.otherVersionKeptAs = BackupName(run);
  } else {
    // Gone since it was read: save everything in the default layout.
    old = DefaultConfigLines(fs.CurrentDrive());
    result.savedAgainInFull = run.configRead;
  }
  std::string text = BuildConfigText(run.cfg, old);
  std::string why;
  if (!fs.SafeReplace(run.ConfigPath, text, kTempName, BackupName(run), &why)) {
    result.failure = why.empty() ? std::string("TARNVIK.INI not saved; the old file is unchanged") : why;
    result.otherVersionKeptAs.clear();
    result.savedAgainInFull = false;
    return result;
  }
  run.configOnDisk = JoinLines(SplitConfigLines(text));
  run.configRead = true;
  result.saved = true;
  return result;
}

bool LockConfig(Run& run) {
  auto host = run.pc.host.Files().HostPath(run.ConfigPath);
  if (!host) return true;  // an unmapped drive: reading the file will say so
  // Two names for one file (a link, a DOS path and a host path) are one
  // lock: the file's real place, or its directory's before it exists.
  auto real = [](const std::string& p) -> std::optional<std::string> {
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return std::nullopt;
    std::string s = r;
    std::free(r);
    return s;
  };
  std::string path = *host;
  if (auto file = real(path)) {
    path = *file;
  } else if (size_t slash = path.rfind('/'); slash != std::string::npos) {
    if (auto dir = real(slash == 0 ? "/" : path.substr(0, slash)))
      path = (*dir == "/" ? "" : *dir) + path.substr(slash);
  }
  return run.configLock.Acquire(path) != ConfigLock::State::InUse;
}

std::string NonRegularConfigFile(Run& run) {
  DosFs& fs = run.pc.host.Files();
  for (const char* name : {"TARNVIK.INI", "TARNVIK.DAT", "TARNVIK.KEY"}) {
    std::string path = run.ProgramDir + name;
    if (std::string kind = fs.NonRegularKind(path); !kind.empty())
      return NotAFile(path, kind);
  }
  return std::string();
}

void PrepareCdromSection(Run& run) { PrepareCdromSection(run.cfg); }

bool LoadConfigLines(Run& run, std::vector<std::string>& lines) {
  ReadFailure why;
  return ReadLines(run, run.ConfigPath, lines, &why);
}

}  // namespace tarn
