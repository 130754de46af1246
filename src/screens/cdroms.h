#pragma once
// The "CDROM Configuration" screen: fifty CD-ROM filebase records, one shown
// at a time, with the disc's volume label read from its drive.

namespace tarn {

struct Run;

// Runs the screen until Done, which saves the configuration; then returns.
void EditCdroms(Run& run);
// Moves FocusField to the field under the resting pointer; true if it moved.
bool CdromHoverTest(Run& run);

}  // namespace tarn
