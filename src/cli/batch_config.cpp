#include "cli/batch_config.h"

#include "config/config_document.h"
#include "config/config_file.h"
#include "config/door_file.h"
#include "config/file_message.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"
#include "host/host.h"

namespace tarn {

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
  doc.ConfigPath = doc.ProgramDir + "TARNVIK.INI";
  return true;
}

bool LoadBatchConfig(ConfigDocument& doc, ConfigLines& lines, bool iniRequired, std::string* error) {
  // Drives other than the doors' would read and write the wrong files.
  if (const std::string& problem = doc.host.Files().DriveProblem(); !problem.empty()) {
    *error = problem;
    return false;
  }
  if (!FindConfigPaths(doc, error)) return false;
  DosFs& fs = doc.host.Files();
  const std::string dat = doc.ProgramDir + "TARNVIK.DAT";
  // A FIFO, a device or a directory in a file's place would block or never end.
  if (std::string odd = NonRegularConfigFile(doc); !odd.empty()) {
    *error = odd;
    return false;
  }
  int err = 0;
  if (!fs.Open(dat, OpenMode::Read, &err)) {
    *error = "cannot read " + dat + ": " + DosErrorText(err);
    return false;
  }
  ReadDoorList(doc);
  if (!fs.Exists(doc.ConfigPath)) {
    if (iniRequired) {
      *error = "cannot read " + doc.ConfigPath + ": " + DosErrorText(kDosFileNotFound);
      return false;
    }
    lines = DefaultConfigLines(fs.CurrentDrive());
  } else if (!LoadConfigLines(doc, lines)) {
    int openErr = 0;
    fs.Open(doc.ConfigPath, OpenMode::Read, &openErr);
    *error = "cannot read " + doc.ConfigPath + ": " + DosErrorText(openErr);
    return false;
  }
  ReadConfigLines(doc.cfg, lines);
  // What a save compares the file with, to tell another program's change.
  if (fs.Exists(doc.ConfigPath)) {
    for (const std::string& l : lines) doc.textOnDisk.append(l).append("\r\n");
    doc.readFromDisk = true;
  }
  return true;
}

}  // namespace tarn
