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

bool LoadBatchConfig(ConfigDocument& doc, ConfigLines& lines, bool iniRequired, std::string* error, ValueLines* from) {
  // Drives other than the doors' would read and write the wrong files.
  if (Status drives = doc.host.Files().DrivesRead(); !drives) {
    *error = drives.error().reason;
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
  if (auto readable = fs.Open(dat, OpenMode::Read); !readable) {
    *error = "cannot read " + dat + ": " + DosErrorText(readable.error().code);
    return false;
  }
  if (Status doors = ReadDoorList(doc); !doors) {
    *error = "cannot read " + dat + ": " + DosErrorText(doors.code());
    return false;
  }
  if (!fs.Exists(doc.ConfigPath)) {
    if (iniRequired) {
      *error = "cannot read " + doc.ConfigPath + ": " + DosErrorText(kDosFileNotFound);
      return false;
    }
    lines = DefaultConfigLines(fs.CurrentDrive());
  } else if (Status read = LoadConfigLines(doc, lines); !read) {
    *error = "cannot read " + doc.ConfigPath + ": " + DosErrorText(read.code());
    return false;
  }
  ReadConfigLines(doc.cfg, lines, from);
  // What a save compares the file with, to tell another program's change.
  if (fs.Exists(doc.ConfigPath)) {
    for (const std::string& l : lines) doc.textOnDisk.append(l).append("\r\n");
    doc.readFromDisk = true;
  }
  return true;
}

}  // namespace tarn
