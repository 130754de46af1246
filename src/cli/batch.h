#pragma once
// The verbs that run without a terminal. Each returns the exit status.
#include <string>
#include <string_view>

namespace tarn {

// Problems on stdout, one a line: 0 none, 1 some, 2 files unreadable or
// the report not written. `candidate` (a host path, "-" for standard
// input; empty for TARNVIK.INI itself) is checked in TARNVIK.INI's place.
// Once the report is out the process ends there with its status.
int RunCheck(const std::string& candidate = {});
// The configuration as JSON on stdout: 0, or 2 when it cannot be read or
// written out.
int RunExport();
// JSON from `from` ("-": stdin) saved as TARNVIK.INI the way Done saves:
// 0 saved or nothing to change, 1 the save failed, 2 bad input or
// unreadable files. `dryRun`: the unified diff of the change on stdout and
// nothing written; 0 nothing would change, 1 something would, 2 as above.
int RunImport(const std::string& from, bool dryRun = false);

// Writes all of `text` to standard output and flushes it; when that fails
// says why on standard error and returns false (the caller's status is 2).
bool WriteStdout(std::string_view text);

}  // namespace tarn
