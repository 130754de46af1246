#pragma once
// TARNVIK.INI: the default file and marker, the reader and the writer.
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct Run;

// The program directory of a TARNVIK value: everything before TARNVIK.INI,
// with its trailing separator. A DOS path is upper case as DOS keeps it; a
// host path keeps its case, so messages name directories that exist. Empty
// when the value names no TARNVIK.INI.
std::string ProgramDirOf(const std::string& tarnvik);
// The 41 default lines (with the current drive's letter) and TARNVIK.KEY.
void WriteDefaultConfig(Run& run);
// Fills run.cfg from ConfigPath, writing the default file first when missing.
void ReadConfig(Run& run);
// target = the text after the first occurrence of key in the lower-cased line,
// trailing spaces removed; unchanged when the key does not occur.
void FindKeyValue(std::string_view line, std::string_view key, std::string& target);
// Saves run.cfg over TARNVIK.INI (safe replace, TARNVIK.BAK kept). On failure
// the old file stays whole; returns false and shows the reason on screen.
// When another program has changed the file since it was read, the save
// goes ahead and the message line says that version is kept as TARNVIK.BAK.
bool WriteConfig(Run& run);
// Takes run.configLock for TARNVIK.INI; false only when another TARNSET
// holds it (run.configLock.holder() names it). Where no lock can be made,
// such as a read-only directory, the run goes on without one.
bool LockConfig(Run& run);
// The reason to refuse the run when TARNVIK.INI, TARNVIK.DAT or TARNVIK.KEY
// is there but no regular file (a FIFO, a device, a directory); else empty.
std::string NonRegularConfigFile(Run& run);
// Marks drive-less CD-ROMs "OFFLINE" and sets cdromCount to the number of
// complete records (the ones a save writes).
void PrepareCdromSection(Run& run);

// The lines of TARNVIK.INI as they are on disk now (for lookups such as a
// door's own section, see FindDoorSection in config/config_lines.h). False,
// with nothing shown, when the file cannot be read.
bool LoadConfigLines(Run& run, std::vector<std::string>& lines);

}  // namespace tarn
