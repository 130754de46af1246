#include "config/config_file.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "config/config_document.h"
#include "config/config_lines.h"
#include "config/config_lock.h"
#include "config/file_message.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "host/host.h"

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

bool ReadLines(ConfigDocument& doc, const std::string& path, ConfigLines& lines, ReadFailure* why) {
  lines.clear();
  DosFs& fs = doc.host.Files();
  if (std::string kind = fs.NonRegularKind(path); !kind.empty()) {
    why->notAFile = NotAFile(path, kind);
    return false;
  }
  auto file = fs.Open(path, OpenMode::Read);
  if (!file) {
    why->error = file.error().code;
    return false;
  }
  std::string line;
  while ((*file)->ReadLine(line)) lines.push_back(line);
  // A read fault ends the lines there, as the end of the file would.
  (void)(*file)->Close();
  return true;
}

// TARNVIK.TMP beside the file, so the last step is a rename within one
// directory. The file services take both names within that directory.
constexpr const char* kTempName = "TARNVIK.TMP";

// The configuration's name with ".BAK" for its last four characters.
std::string BackupName(const ConfigDocument& doc) {
  const std::string& p = doc.ConfigPath;
  size_t slash = p.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return (name.size() >= 4 ? name.substr(0, name.size() - 4) : name) + ".BAK";
}

// The configuration's name alone, for messages.
std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Today(ConfigDocument& doc) {
  std::tm t = doc.host.LocalTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

void WriteMarker(ConfigDocument& doc, std::vector<FileNote>& notes) {
  const std::string keyPath = doc.ProgramDir + "TARNVIK.KEY";
  auto key = doc.host.Files().Open(keyPath, OpenMode::Write);
  int error = key ? 0 : key.error().code;
  bool ok = key && (*key)->WriteLine(Today(doc)).ok();
  ok = key && (*key)->Close().ok() && ok;
  if (!ok) notes.push_back({"Cannot write " + keyPath + ": " + DosErrorText(key ? kDosWriteFault : error), keyPath});
}

// The default file and the marker; the reason when the default file could
// not be written, else empty. A marker that could not be written is noted.
std::string WriteDefaultFiles(ConfigDocument& doc, std::vector<FileNote>& notes) {
  DosFs& fs = doc.host.Files();
  std::string why;
  std::string text = JoinLines(DefaultConfigLines(fs.CurrentDrive()));
  if (Status saved = fs.SafeReplace(doc.ConfigPath, text, kTempName, std::string()); !saved) {
    why = saved.error().reason;
    why = "No default configuration written. " + (why.empty() ? FileName(doc.ConfigPath) + " not saved" : why);
    notes.push_back({why, {}});
    return why;
  }
  SetupConfig& cfg = doc.cfg;
  cfg.nodes[1].baud = "AUTO";
  cfg.nodes[1].comPort = "1";
  cfg.nodes[1].lock = "NO LOCK";
  cfg.bbsType = "GAP";
  cfg.bbsData = "DOOR.SYS";

  WriteMarker(doc, notes);
  return std::string();
}

}  // namespace

std::vector<FileNote> WriteFirstRunMarker(ConfigDocument& doc) {
  std::vector<FileNote> notes;
  if (!doc.host.Files().Exists(doc.ProgramDir + "TARNVIK.KEY")) WriteMarker(doc, notes);
  return notes;
}

std::vector<FileNote> WriteDefaultConfig(ConfigDocument& doc) {
  std::vector<FileNote> notes;
  WriteDefaultFiles(doc, notes);
  return notes;
}

ConfigRead ReadConfig(ConfigDocument& doc) {
  ConfigRead result;
  DosFs& fs = doc.host.Files();
  if (!fs.Exists(doc.ConfigPath)) {
    std::string why = WriteDefaultFiles(doc, result.notes);
    // Trying again and again would hang: the run cannot go on.
    if (!fs.Exists(doc.ConfigPath)) {
      result.fatal = why.empty() ? "No default configuration written: " + doc.ConfigPath : why;
      return result;
    }
  }
  ConfigLines lines;
  ReadFailure why;
  if (!ReadLines(doc, doc.ConfigPath, lines, &why)) {
    doc.cfg.nodeCount = "1";
    result.notes.push_back({!why.notAFile.empty() ? why.notAFile
                                                  : "Cannot read " + doc.ConfigPath + ": " + DosErrorText(why.error),
                            {}});
    return result;
  }
  ReadConfigLines(doc.cfg, lines);
  doc.textOnDisk = JoinLines(lines);
  doc.readFromDisk = true;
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

ConfigSave WriteConfig(ConfigDocument& doc) {
  ConfigSave result;
  DosFs& fs = doc.host.Files();
  ConfigLines old;
  if (fs.Exists(doc.ConfigPath)) {
    ReadFailure why;
    if (!ReadLines(doc, doc.ConfigPath, old, &why)) {
      result.failure = "TARNVIK.INI not saved: " +
                       (!why.notAFile.empty()
                            ? why.notAFile
                            : std::string("cannot read the old file (") + DosErrorText(why.error) + ")") +
                       "; it is unchanged";
      return result;
    }
    if (doc.readFromDisk && JoinLines(old) != doc.textOnDisk) result.otherVersionKeptAs = BackupName(doc);
  } else {
    // Gone since it was read: save everything in the default layout.
    old = DefaultConfigLines(fs.CurrentDrive());
    result.savedAgainInFull = doc.readFromDisk;
  }
  std::string text = BuildConfigText(doc.cfg, old);
  if (Status saved = fs.SafeReplace(doc.ConfigPath, text, kTempName, BackupName(doc)); !saved) {
    const std::string& why = saved.error().reason;
    result.failure = why.empty() ? std::string("TARNVIK.INI not saved; the old file is unchanged") : why;
    result.otherVersionKeptAs.clear();
    result.savedAgainInFull = false;
    return result;
  }
  doc.textOnDisk = JoinLines(SplitConfigLines(text));
  doc.readFromDisk = true;
  result.saved = true;
  return result;
}

bool LockConfig(ConfigDocument& doc) {
  auto host = doc.host.Files().HostPath(doc.ConfigPath);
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
  auto lock = doc.lock.Acquire(path);
  return !lock || *lock != ConfigLock::State::InUse;  // no lock possible: the run goes on without one
}

std::string NonRegularConfigFile(ConfigDocument& doc) {
  DosFs& fs = doc.host.Files();
  for (const char* name : {"TARNVIK.INI", "TARNVIK.DAT", "TARNVIK.KEY"}) {
    std::string path = doc.ProgramDir + name;
    if (std::string kind = fs.NonRegularKind(path); !kind.empty())
      return NotAFile(path, kind);
  }
  return std::string();
}

bool LoadConfigLines(ConfigDocument& doc, std::vector<std::string>& lines) {
  ReadFailure why;
  return ReadLines(doc, doc.ConfigPath, lines, &why);
}

}  // namespace tarn
