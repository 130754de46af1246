#pragma once
// The program's entry into a run: installer, program directory, door list,
// options, title, then the main menu or the picked door.
#include <string>

namespace tarn {

struct Session;

// Applies the command-line options to the session's flags (matched anywhere in
// the upper-cased line).
void ApplyOptions(Session& session, const std::string& commandLine);

// The whole start-up sequence. Ends by throwing ProgramExit.
void StartUp(Session& session);

}  // namespace tarn
