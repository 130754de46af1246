#pragma once
// Reading the configuration for the verbs without a terminal, as the program
// reads it (TARNVIK, the drive map, TARNVIK.DAT, then TARNVIK.INI), but
// never writing a default file: a missing file is an answer, not a first run.
#include <string>

#include "config/config_lines.h"

namespace tarn {

struct ConfigDocument;

// ProgramDir and ConfigPath from TARNVIK. False with *error when unusable.
bool FindConfigPaths(ConfigDocument& doc, std::string* error);
// The door list and the lines of TARNVIK.INI, read into doc.cfg. When
// `iniRequired` is false a missing TARNVIK.INI reads as the default file.
// False with *error when a file cannot be read. With `from`, notes there the
// line each value came from.
bool LoadBatchConfig(ConfigDocument& doc, ConfigLines& lines, bool iniRequired, std::string* error,
                     ValueLines* from = nullptr);

}  // namespace tarn
