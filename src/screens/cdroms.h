#pragma once
// The "CDROM Configuration" screen: fifty CD-ROM filebase records, one shown
// at a time, with the disc's volume label read from its drive.
#include <array>

namespace tarn {

struct Run;

// The disk types the Disk Type field steps through: the letter the file
// holds and the filebase it stands for. The first entry is "none yet".
struct DiskType {
  char letter;
  const char* name;
};
inline constexpr std::array<DiskType, 8> kDiskTypes = {{
    {0, ""},
    {'A', "Night Owl (CARRS), Storm-1"},
    {'B', "Shareware Grab Bag"},
    {'C', "RBBS In-A-Box"},
    {'D', "So Much Shareware, CUSTOM"},
    {'E', "So Much Stareware"},
    {'F', "ROM-1"},
    {'W', "Walnut Creek"},
}};

// Runs the screen until Done, which saves the configuration; then returns.
void EditCdroms(Run& run);
// Moves FocusField to the field under the resting pointer; true if it moved.
bool CdromHoverTest(Run& run);

}  // namespace tarn
