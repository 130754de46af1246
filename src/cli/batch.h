#pragma once
// The verbs that run without a terminal. Each returns the exit status.
#include <string>

namespace tarn {

// Problems on stdout, one a line: 0 none, 1 some, 2 files unreadable.
int RunCheck();
// The configuration as JSON on stdout: 0, or 2 when it cannot be read.
int RunExport();
// JSON from `from` ("-": stdin) saved as TARNVIK.INI the way Done saves:
// 0 saved, 1 the save failed, 2 bad input or unreadable files.
int RunImport(const std::string& from);

}  // namespace tarn
