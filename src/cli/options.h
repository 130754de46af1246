#pragma once
// The Linux side of the command line: dashed options are ours, every other
// word belongs to the DOS command line (SOUND OFF, PICK=n, ...), which the
// start-up matches anywhere in any case.
#include <string>
#include <vector>

namespace tarn {

enum class Verb { Screens, Help, Version, Check, Export, Import };

struct CommandLineOptions {
  Verb verb = Verb::Screens;
  std::string importFrom;  // --import FILE; "-" is standard input
  std::string checkFile;   // --check FILE: a candidate in TARNVIK.INI's place; empty: TARNVIK.INI
  bool dryRun = false;     // --dry-run (or --diff) with --import
  std::string dosLine;     // the DOS words, joined by single spaces
  std::string error;       // set when the line is refused (status 2)
};

CommandLineOptions ParseCommandLine(const std::vector<std::string>& args);

// The usage text of --help (also shown after a refused option).
const char* UsageText();

}  // namespace tarn
