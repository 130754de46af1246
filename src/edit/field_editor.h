#pragma once
// The one-line text editor behind every typed value on the settings screens
// and in the installer.
#include <string>

namespace tarn {

struct Pc;
struct Run;

// Edits value in place at the cursor; on return run.LastKey holds the key
// that ended the edit (0 after a pointer movement).
void EditTextField(Run& run, int maxLength, std::string& value);
// Erases count characters left of the cursor on screen (the value is untouched).
void EraseLeft(Pc& pc, int count);

// The node a step of delta (+1 or -1) from run.currentNode lands on: past the
// node count a step up gives 1, below 1 a step down gives the count. The count is kept to the node table, so a count in
// the file of 0, of letters or of more than 99 never selects a missing node.
std::string SteppedNode(const Run& run, int delta);

}  // namespace tarn
