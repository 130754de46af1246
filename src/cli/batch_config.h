#pragma once
// Reading the configuration for the verbs without a terminal, as the program
// reads it (TARNVIK, the drive map, TARNVIK.DAT, then TARNVIK.INI), but
// never writing a default file: a missing file is an answer, not a first run.
#include <string>

#include "config/config_lines.h"

namespace tarn {

struct ConfigDocument;

// TARNVIK.INI (or a candidate read in its place) as the verbs read it.
struct IniText {
  std::string bytes;    // the file as it is, line ends and all
  ConfigLines lines;    // as the reader takes them
  bool exists = false;  // false: there is no file, the lines are the default file's
};

// ProgramDir and ConfigPath from TARNVIK. False with *error when unusable.
bool FindConfigPaths(ConfigDocument& doc, std::string* error);
// The door list and the lines of TARNVIK.INI, read into doc.cfg. When
// `iniRequired` is false a missing TARNVIK.INI reads as the default file.
// With `candidate` (a host path, "-" for standard input) that file is read
// in TARNVIK.INI's place, with the live TARNVIK.DAT and drives. False with
// *error when a file cannot be read. With `from`, notes there the line each
// value came from.
bool LoadBatchConfig(ConfigDocument& doc, IniText& ini, bool iniRequired, std::string* error,
                     ValueLines* from = nullptr, const std::string* candidate = nullptr);
// For a verb that saves: what it read of TARNVIK.INI becomes what the save
// compares the file with, to tell another program's change.
void KeepTextRead(ConfigDocument& doc, const IniText& ini);

// The whole of a host file or of standard input ("-"), refused past `limit`
// bytes, so an endless source (a device, a pipe that never ends) is cut off.
bool ReadWholeInput(const std::string& from, std::string& text, size_t limit, std::string* error);
// What the verbs take from a file or standard input at the most: far beyond
// the largest configuration.
constexpr size_t kMaxBatchInput = 16u << 20;
// How a file given on the command line is named in messages.
std::string InputName(const std::string& from);

}  // namespace tarn
