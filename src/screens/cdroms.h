#pragma once
// The "CDROM Configuration" screen: fifty CD-ROM filebase records, one shown
// at a time, with the disc's volume label read from its drive.
#include <array>

#include "config/config_file.h"

namespace tarn {

struct Pc;
struct Session;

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

// Where the screen stands while it is open.
struct CdromScreenState {
  int FocusField = 1;
  int LastKey = 0;
  int PromptRowOffset = 0;  // the prompt line's rows below row 19
  ConfigSave save;          // what Done's save came to
};

// Runs the screen until Done, which saves the configuration; then returns.
void EditCdroms(Session& session);
// The same on a state the caller keeps, to see where the screen was left.
void EditCdroms(Session& session, CdromScreenState& state);
// Moves focus to the field under the resting pointer; true if it moved.
bool CdromHoverTest(Pc& pc, int& focus);

}  // namespace tarn
