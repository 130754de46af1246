#pragma once
// The one-line text editor behind every typed value on the settings screens
// and in the installer.
#include <string>

namespace tarn {

struct Run;

// Edits value in place at the cursor; on return run.LastKey holds the key
// that ended the edit (0 after a pointer movement). keyVar is accepted for
// the callers' sake and not used.
void EditTextField(Run& run, int maxLength, std::string& value, int* keyVar = nullptr);
// Erases count characters left of the cursor on screen (the value is untouched).
void EraseLeft(Run& run, int count);

}  // namespace tarn
