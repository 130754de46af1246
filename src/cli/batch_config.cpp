#include "cli/batch_config.h"

#include "app/run.h"
#include "config/config_file.h"
#include "config/door_file.h"
#include "config/file_message.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"

namespace tarn {

bool FindConfigPaths(Run& run, std::string* error) {
  auto tarnvik = run.pc.host.GetEnv("TARNVIK");
  if (!tarnvik || tarnvik->empty()) {
    *error = "TARNVIK is not set; it names TARNVIK.INI, for example C:\\TARNVIK\\TARNVIK.INI";
    return false;
  }
  if (UpperAscii(*tarnvik).find("TARNVIK.INI") == std::string::npos) {
    *error = "TARNVIK=" + *tarnvik + " does not name TARNVIK.INI";
    return false;
  }
  run.ProgramDir = ProgramDirOf(*tarnvik);
  run.ConfigPath = run.ProgramDir + "TARNVIK.INI";
  return true;
}

bool LoadBatchConfig(Run& run, ConfigLines& lines, bool iniRequired, std::string* error) {
  // Drives other than the doors' would read and write the wrong files.
  if (const std::string& problem = run.pc.host.Files().DriveProblem(); !problem.empty()) {
    *error = problem;
    return false;
  }
  if (!FindConfigPaths(run, error)) return false;
  DosFs& fs = run.pc.host.Files();
  const std::string dat = run.ProgramDir + "TARNVIK.DAT";
  // A FIFO, a device or a directory in a file's place would block or never end.
  if (std::string odd = NonRegularConfigFile(run); !odd.empty()) {
    *error = odd;
    return false;
  }
  int err = 0;
  if (!fs.Open(dat, OpenMode::Read, &err)) {
    *error = "cannot read " + dat + ": " + DosErrorText(err);
    return false;
  }
  ReadDoorList(run);
  if (!fs.Exists(run.ConfigPath)) {
    if (iniRequired) {
      *error = "cannot read " + run.ConfigPath + ": " + DosErrorText(kDosFileNotFound);
      return false;
    }
    lines = DefaultConfigLines(fs.CurrentDrive());
  } else if (!LoadConfigLines(run, lines)) {
    int openErr = 0;
    fs.Open(run.ConfigPath, OpenMode::Read, &openErr);
    *error = "cannot read " + run.ConfigPath + ": " + DosErrorText(openErr);
    return false;
  }
  ReadConfigLines(run.cfg, lines);
  // What a save compares the file with, to tell another program's change.
  if (fs.Exists(run.ConfigPath)) {
    for (const std::string& l : lines) run.configOnDisk.append(l).append("\r\n");
    run.configRead = true;
  }
  return true;
}

}  // namespace tarn
