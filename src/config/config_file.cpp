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

// All lines of a file, or why not: it is no file (then it is never opened,
// as the read would block or never end), it cannot be opened, or a read
// failed part-way (a dying disk, a share that drops), which is no end of
// the file. The reason names the file ("X cannot be read (read fault)").
Status ReadLines(ConfigDocument& doc, const std::string& path, ConfigLines& lines) {
  lines.clear();
  DosFs& fs = doc.host.Files();
  if (std::string kind = fs.NonRegularKind(path); !kind.empty()) return Failure(kDosAccessDenied, NotAFile(path, kind));
  auto file = fs.Open(path, OpenMode::Read);
  Status read = file ? Status() : Status(file.error());
  if (file) {
    std::string line;
    while ((*file)->ReadLine(line)) lines.push_back(line);
    read = (*file)->Close();
  }
  if (read) return read;
  lines.clear();
  return Failure(read.error().code, CannotRead(path, read.error().code));
}

// TARNVIK.TMP beside the file, so the last step is a rename within one
// directory. The file services take both names within that directory.
constexpr const char* kTempName = "TARNVIK.TMP";

// The configuration's name with `extension` for its last four characters
// (".BAK" for the backup, ".O" for the start of a kept version's name).
std::string NameWith(const ConfigDocument& doc, const std::string& extension) {
  const std::string& p = doc.ConfigPath;
  size_t slash = p.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return (name.size() >= 4 ? name.substr(0, name.size() - 4) : name) + extension;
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
  // A link in its place is replaced, never followed: a link planted in a
  // writable program directory must not make root's first run write
  // elsewhere.
  const std::string keyPath = doc.ProgramDir + "TARNVIK.KEY";
  DosFs::ReplaceOptions asName;
  asName.followLink = false;
  if (auto key = doc.host.Files().SafeReplace(keyPath, Today(doc) + "\r\n", kTempName, std::string(), asName); !key)
    notes.push_back({"Cannot write " + keyPath + ": " + DosErrorText(key.error().code), keyPath});
}

// The default file and the marker; the reason when the default file could
// not be written, else empty. A marker that could not be written is noted.
std::string WriteDefaultFiles(ConfigDocument& doc, std::vector<FileNote>& notes) {
  DosFs& fs = doc.host.Files();
  std::string why;
  std::string text = JoinLines(DefaultConfigLines(fs.CurrentDrive()));
  if (auto saved = fs.SafeReplace(doc.ConfigPath, text, kTempName, std::string()); !saved) {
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
  if (Status read = ReadLines(doc, doc.ConfigPath, lines); !read) {
    doc.cfg.nodeCount = "1";
    doc.notRead = read.error().reason;
    result.notes.push_back({read.error().reason + ". Nothing is saved over it.", doc.ConfigPath});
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
  std::string m;
  auto add = [&m](const std::string& sentence) { m += (m.empty() ? "" : ". ") + sentence; };
  if (!otherVersionKeptAs.empty())
    add("TARNVIK.INI was changed by another program; its version is kept as " + otherVersionKeptAs);
  if (savedAgainInFull) add("TARNVIK.INI had been removed by another program; it is saved again in full");
  if (otherNames == 1) add("TARNVIK.INI has another name (a hard link), which keeps the old version");
  if (otherNames > 1)
    add("TARNVIK.INI has " + std::to_string(otherNames) + " other names (hard links), which keep the old version");
  return m;
}

ConfigSave WriteConfig(ConfigDocument& doc) {
  ConfigSave result;
  DosFs& fs = doc.host.Files();
  // The values in memory are not the file's: saving them would lose it.
  if (!doc.notRead.empty()) {
    result.failure = "TARNVIK.INI not saved: it could not be read when TARNSET started, so the values shown are not "
                     "its own; it is unchanged";
    return result;
  }
  ConfigLines old;
  DosFs::ReplaceOptions options;
  if (fs.Exists(doc.ConfigPath)) {
    if (Status read = ReadLines(doc, doc.ConfigPath, old); !read) {
      result.failure = "TARNVIK.INI not saved: " + read.error().reason + "; it is unchanged";
      return result;
    }
    // Another program's version is kept under a name no later save uses.
    if (doc.readFromDisk && JoinLines(old) != doc.textOnDisk) options.keepPrefix = NameWith(doc, ".O");
  } else {
    // Gone since it was read: save everything in the default layout.
    old = DefaultConfigLines(fs.CurrentDrive());
    result.savedAgainInFull = doc.readFromDisk;
  }
  std::string text = BuildConfigText(doc.cfg, old);
  auto saved = fs.SafeReplace(doc.ConfigPath, text, kTempName, NameWith(doc, ".BAK"), options);
  if (!saved) {
    const std::string& why = saved.error().reason;
    result.failure = why.empty() ? std::string("TARNVIK.INI not saved; the old file is unchanged") : why;
    result.savedAgainInFull = false;
    return result;
  }
  result.otherVersionKeptAs = saved->keptAs;
  result.otherNames = saved->otherNames;
  doc.textOnDisk = JoinLines(SplitConfigLines(text));
  doc.readFromDisk = true;
  result.saved = true;
  return result;
}

Status LockConfig(ConfigDocument& doc) {
  DosFs& fs = doc.host.Files();
  auto host = fs.HostPath(doc.ConfigPath);
  if (!host) return {};  // inside an image or on an unmapped drive: reading the file will say so
  // Two names for one file (a link, a DOS path and a host path) are one
  // lock: the file's real place (through a link only where a save would
  // follow it), or its directory's before it exists.
  auto real = [](const std::string& p) -> std::optional<std::string> {
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return std::nullopt;
    std::string s = r;
    std::free(r);
    return s;
  };
  Result<std::string> target = fs.FileToWrite(doc.ConfigPath);
  std::string path = target ? *target : *host;
  if (size_t slash = path.rfind('/'); slash != std::string::npos) {
    auto dir = real(slash == 0 ? "/" : path.substr(0, slash));
    // No directory, no file to guard: start-up says what is missing.
    if (!dir) return {};
    path = (*dir == "/" ? "" : *dir) + path.substr(slash);
  }
  auto lock = doc.lock.Acquire(path);
  if (!lock) return Failure(lock.error().code, lock.error().reason);
  if (*lock == ConfigLock::State::InUse) return Failure(kDosAccessDenied, ConfigInUseMessage(doc.lock));
  return {};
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

Status LoadConfigLines(ConfigDocument& doc, std::vector<std::string>& lines) {
  return ReadLines(doc, doc.ConfigPath, lines);
}

}  // namespace tarn
