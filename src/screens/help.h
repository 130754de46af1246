#pragma once
// The main menu's help entry: TARNVIK.HLP in the external viewer TVKLIST.

namespace tarn {

struct Session;

// Runs the viewer on ProgramDir + TARNVIK.HLP (no shell: the program found on
// PATH, the file's host path as its one argument), or says what is missing.
void ShowHelp(Session& session);

}  // namespace tarn
