#pragma once
// The program's entry into a run: installer, program directory, door list,
// options, title, then the main menu or the picked door.
#include <string>

namespace tarn {

struct Run;

// Applies the command-line options to the run's flags (matched anywhere in
// the upper-cased line).
void ApplyOptions(Run& run, const std::string& commandLine);

// The whole start-up sequence. Ends by throwing ProgramExit.
void StartUp(Run& run);

}  // namespace tarn
