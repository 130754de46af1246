/*
 * Loads the configuration for commands run without a terminal, giving up at the first failure with
 * a message in *error. LoadBatchConfig checks the drives, has FindConfigPaths fill in the paths,
 * reads the door list, and then takes the settings text from a candidate, the file on disk or the
 * built-in defaults. The IniText it fills can go on to KeepTextRead, which records it in the
 * document as the text on disk.
 */
#include "cli/batch_config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "config/config_document.h"
#include "config/config_file.h"
#include "config/door_file.h"
#include "config/file_message.h"
#include "dos/dos_file.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "host/host.h"

namespace tarn {

namespace {

bool ReadDosFile(DosFs& fs, const std::string& path, std::string& bytes, std::string* error) {
  auto opened = fs.Open(path, OpenMode::Read);
  // A failed open is carried on as a failed read, so one branch below reports both.
  Result<std::string> read = opened ? ReadToEnd(**opened) : Result<std::string>(opened.error());
  if (!read) {
    *error = "cannot read " + path + ": " + DosErrorText(read.code());
    return false;
  }
  bytes = std::move(*read);
  return true;
}

}  // namespace

std::string InputName(const std::string& from) { return from == "-" ? std::string("standard input") : from; }

bool ReadWholeInput(const std::string& from, std::string& text, size_t limit, std::string* error) {
  std::istream* in = &std::cin;
  std::ifstream file;
  if (from != "-") {
    file.open(from, std::ios::binary);
    if (!file) {
      *error = "cannot read " + from + ": " + std::strerror(errno);
      return false;
    }
    in = &file;
  }
  text.clear();
  // The loop goes on at exactly `limit` bytes, since only another read tells a full input from one
  // too long; at most one buffer is held beyond it. Testing gcount() rather than the stream keeps
  // the last, short block, whose read() already reports failure.
  char buf[65536];
  while (text.size() <= limit && in->read(buf, sizeof buf).gcount() > 0) text.append(buf, static_cast<size_t>(in->gcount()));
  // Only bad() means an error here: reaching the end sets the fail bit too.
  if (in->bad()) {
    *error = "cannot read " + InputName(from);
    return false;
  }
  if (text.size() > limit) {
    *error = InputName(from) + " is larger than " + std::to_string(limit >> 20) + " MiB; not a configuration";
    return false;
  }
  return true;
}

bool FindConfigPaths(ConfigDocument& doc, std::string* error) {
  auto tarnvik = doc.host.GetEnv("TARNVIK");
  if (!tarnvik || tarnvik->empty()) {
    *error = "TARNVIK is not set; it names TARNVIK.INI, for example C:\\TARNVIK\\TARNVIK.INI";
    return false;
  }
  if (UpperAscii(*tarnvik).find("TARNVIK.INI") == std::string::npos) {
    *error = "TARNVIK=" + *tarnvik + " does not name TARNVIK.INI";
    return false;
  }
  doc.ProgramDir = ProgramDirOf(*tarnvik);
  // The name is appended directly, so ProgramDir has to end in its separator.
  doc.ConfigPath = doc.ProgramDir + "TARNVIK.INI";
  return true;
}

bool LoadBatchConfig(ConfigDocument& doc, IniText& ini, bool iniRequired, std::string* error, ValueLines* from,
                     const std::string* candidate) {
  // Drives other than the doors' would read and write the wrong files.
  if (Status drives = doc.host.Files().DrivesRead(); !drives) {
    *error = drives.error().reason;
    return false;
  }
  // Has to come before the paths below, which are built from ProgramDir.
  if (!FindConfigPaths(doc, error)) return false;
  DosFs& fs = doc.host.Files();
  const std::string dat = doc.ProgramDir + "TARNVIK.DAT";
  // A FIFO, a device or a directory in a file's place would block or never end.
  if (std::string odd = NonRegularConfigFile(doc); !odd.empty()) {
    *error = odd;
    return false;
  }
  if (auto readable = fs.Open(dat, OpenMode::Read); !readable) {
    *error = "cannot read " + dat + ": " + DosErrorText(readable.error().code);
    return false;
  }
  if (Status doors = ReadDoorList(doc); !doors) {
    *error = "cannot read " + dat + ": " + DosErrorText(doors.code());
    return false;
  }
  // Clears what an earlier load left, above all `exists`, which picks the lines below.
  ini = IniText();
  // A candidate wins even when TARNVIK.INI exists, and only it is held to kMaxBatchInput.
  if (candidate) {
    if (!ReadWholeInput(*candidate, ini.bytes, kMaxBatchInput, error)) return false;
    ini.exists = true;
  } else if (fs.Exists(doc.ConfigPath)) {
    if (!ReadDosFile(fs, doc.ConfigPath, ini.bytes, error)) return false;
    ini.exists = true;
  } else if (iniRequired) {
    *error = "cannot read " + doc.ConfigPath + ": " + DosErrorText(kDosFileNotFound);
    return false;
  }
  // An existing but empty file counts as read and does not fall back to the defaults.
  ini.lines = ini.exists ? SplitConfigLines(WithoutEndOfText(ini.bytes)) : DefaultConfigLines(fs.CurrentDrive());
  ReadConfigLines(doc.cfg, ini.lines, from);
  return true;
}

void KeepTextRead(ConfigDocument& doc, const IniText& ini) {
  // Default lines were never on disk, so the document is left as it was.
  if (!ini.exists) return;
  doc.textOnDisk.clear();
  // Each line gets CR LF whatever ended it in the file: "a" and "b" become "a\r\nb\r\n".
  for (const std::string& l : ini.lines) doc.textOnDisk.append(l).append("\r\n");
  doc.readFromDisk = true;
}

}  // namespace tarn
