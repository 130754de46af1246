#pragma once
// --check: what a door would trip over in TARNVIK.INI, one problem a line.
#include <string>
#include <string_view>
#include <vector>

#include "config/config_lines.h"

namespace tarn {

struct ConfigDocument;

struct ConfigProblem {
  std::string file;  // "TARNVIK.INI", "TARNVIK.DAT" or the DOSBox configuration
  int line = 0;      // 1-based; 0 when no one line is to blame
  std::string what;
  bool operator==(const ConfigProblem&) const = default;
};

// doc.cfg read from `lines` (LoadBatchConfig), `from` where the reader took
// each value: a problem names that line. Reads, never writes. The problems
// come in the order of the file, the ones of no line first; before them,
// what the DOSBox configuration of TARNVIK_DRIVES leaves to say, by its lines.
// `bytes`, the file as it is, tells its line ends; empty: not looked at.
std::vector<ConfigProblem> CheckConfig(ConfigDocument& doc, const ConfigLines& lines, const ValueLines& from,
                                       std::string_view bytes = {});

// "TARNVIK.INI:12: what", or "TARNVIK.INI: what" without a line.
std::string FormatProblem(const ConfigProblem& p);

}  // namespace tarn
