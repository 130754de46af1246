// Linked into each test program that reads discs: the DOS file services
// there build ISO and CD drives, as in tarnset.
#include "disc/disc_drives.h"

namespace {
const bool registered = (tarn::UseDiscDrives(), true);
}  // namespace
