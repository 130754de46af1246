#include "cli/batch_config.h"

#include <sys/stat.h>

#include "app/run.h"
#include "config/config_file.h"
#include "config/door_file.h"
#include "config/file_message.h"
#include "dos/dos_names.h"
#include "dos/dosfs.h"

namespace tarn {

namespace {

// A FIFO, a device or a directory in a file's place would block or never end.
bool RegularOrMissing(Run& run, const std::string& path, std::string* error) {
  auto host = run.host.Files().HostPath(path);
  struct stat st {};
  if (!host || stat(host->c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  *error = path + " is not a regular file";
  return false;
}

}  // namespace

bool FindConfigPaths(Run& run, std::string* error) {
  auto tarnvik = run.host.GetEnv("TARNVIK");
  if (!tarnvik || tarnvik->empty()) {
    *error = "TARNVIK is not set; it names TARNVIK.INI, for example C:\\TARNVIK\\TARNVIK.INI";
    return false;
  }
  std::string value = UpperAscii(*tarnvik);
  size_t at = value.find("TARNVIK.INI");
  if (at == std::string::npos) {
    *error = "TARNVIK=" + *tarnvik + " does not name TARNVIK.INI";
    return false;
  }
  run.ProgramDir = value.substr(0, at);
  run.ConfigPath = run.ProgramDir + "TARNVIK.INI";
  return true;
}

bool LoadBatchConfig(Run& run, ConfigLines& lines, bool iniRequired, std::string* error) {
  // Drives other than the doors' would read and write the wrong files.
  if (const std::string& problem = run.host.Files().DriveProblem(); !problem.empty()) {
    *error = problem;
    return false;
  }
  if (!FindConfigPaths(run, error)) return false;
  DosFs& fs = run.host.Files();
  const std::string dat = run.ProgramDir + "TARNVIK.DAT";
  if (!RegularOrMissing(run, dat, error) || !RegularOrMissing(run, run.ConfigPath, error)) return false;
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
  return true;
}

}  // namespace tarn
