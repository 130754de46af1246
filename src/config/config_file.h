#pragma once
// TARNVIK.INI: the default file and marker, the reader and the writer.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarn {

struct ConfigDocument;

// The program directory of a TARNVIK value: everything before TARNVIK.INI,
// with its trailing separator. A DOS path is upper case as DOS keeps it; a
// host path keeps its case, so messages name directories that exist. Empty
// when the value names no TARNVIK.INI.
std::string ProgramDirOf(const std::string& tarnvik);
// A file problem for the sysop: the text, and the part of it that names the
// file (kept whole when the text is broken over two rows), if any.
struct FileNote {
  std::string text;
  std::string path;
};

// What reading TARNVIK.INI came to. The file work shows nothing and waits
// for nothing; the caller says it in its own way.
struct ConfigRead {
  bool read = false;  // the values came from the file; else nodeCount is "1"
  // Problems met on the way, in order (the default file or TARNVIK.KEY not
  // written, the file not readable); the run goes on after each.
  std::vector<FileNote> notes;
  // Not empty when there is no TARNVIK.INI to go on with: why, for the run
  // to end on.
  std::string fatal;
};

// What a save came to.
struct ConfigSave {
  bool saved = false;
  std::string failure;  // not saved: why, in the sysop's words; the old file is unchanged
  // Saved over another program's change: the name its version is kept
  // under (TARNVIK.O01 ...), which no later save replaces.
  std::string otherVersionKeptAs;
  bool savedAgainInFull = false;  // another program had removed the file since it was read
  // Other hard links of the file saved over: they still name the old version.
  unsigned otherNames = 0;
  // What to tell the sysop: the failure, or what happened to the other
  // program's version and to other names; empty after a plain save.
  std::string Message() const;
};

// The 41 default lines (with the current drive's letter) and TARNVIK.KEY;
// what could not be written.
std::vector<FileNote> WriteDefaultConfig(ConfigDocument& doc);
// TARNVIK.KEY, the first run's marker, with today's date, unless it is there
// already; what could not be written.
std::vector<FileNote> WriteFirstRunMarker(ConfigDocument& doc);
// Fills doc.cfg from ConfigPath, writing the default file first when missing.
ConfigRead ReadConfig(ConfigDocument& doc);
// target = the text after the first occurrence of key in the lower-cased line,
// trailing spaces removed; unchanged when the key does not occur.
void FindKeyValue(std::string_view line, std::string_view key, std::string& target);
// Saves doc.cfg over TARNVIK.INI (safe replace, TARNVIK.BAK kept). On failure
// the old file and its backup stay whole. When another program has changed
// the file since it was read, the save goes ahead and that version is also
// kept as TARNVIK.O01 (the first free of O01 to O99). Nothing is saved over a
// file this run could not read.
ConfigSave WriteConfig(ConfigDocument& doc);
// Takes doc.lock for TARNVIK.INI. A failure's reason is what the run ends
// on: another TARNSET holds it (ConfigInUseMessage), or TARNVIK.LCK cannot
// be used (a link, a FIFO, a directory, a file this user may not open, a
// directory where none can be made). Only a file no lock can protect (on a
// drive inside an image, in a directory that does not exist) goes without.
Status LockConfig(ConfigDocument& doc);
// The reason to refuse the run when TARNVIK.INI, TARNVIK.DAT or TARNVIK.KEY
// is there but no regular file (a FIFO, a device, a directory); else empty.
std::string NonRegularConfigFile(ConfigDocument& doc);

// The lines of TARNVIK.INI as they are on disk now (for lookups such as a
// door's own section, see FindDoorSection in config/config_lines.h). A
// failure, read fault included, says why ("C:\TARNVIK\TARNVIK.INI cannot be
// read (read fault)"), with nothing shown.
Status LoadConfigLines(ConfigDocument& doc, std::vector<std::string>& lines);

}  // namespace tarn
