#pragma once
// TARNVIK.INI in one run: where it is, the values read from it, the lock
// that keeps a second TARNSET off it, and its text as last read or saved, to
// tell whether another program changed it before a save.
#include <string>

#include "config/config_lock.h"
#include "config/setup_config.h"

namespace tarn {

class Host;

struct ConfigDocument {
  explicit ConfigDocument(Host& h) : host(h) {}
  ConfigDocument(const ConfigDocument&) = delete;
  ConfigDocument& operator=(const ConfigDocument&) = delete;

  Host& host;  // its file services, and the date TARNVIK.KEY records
  std::string ProgramDir;  // with its trailing separator
  std::string ConfigPath;  // ProgramDir + "TARNVIK.INI"
  SetupConfig cfg;
  ConfigLock lock;  // held from start-up to the end of the run
  std::string textOnDisk;     // the file as last read or saved
  bool readFromDisk = false;  // textOnDisk holds it: the file has been read
  // TARNVIK.INI was there but could not be read: why. The values are then
  // not the file's, and no save goes over it.
  std::string notRead;
  // The last read of TARNVIK.DAT or TARNVIK.INI that failed part-way, in the
  // sysop's words; what it gave must not be taken for the whole file.
  std::string readFault;
};

}  // namespace tarn
