#pragma once
// The external protocol editor: nine protocols (menu letter, name, batch
// file) and the one directory shared by their batch files.

namespace tarn {

struct Run;

// Runs the screen until Done, which saves the configuration; then returns.
void EditProtocols(Run& run);
// Moves FocusField to the field under the resting pointer; true if it moved.
bool ProtocolHoverTest(Run& run);
// The navigation step: the focus that key (a scan code) leads to from focus.
int ProtocolNavigate(int focus, int key);

}  // namespace tarn
