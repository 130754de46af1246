#pragma once
// A file to remove when a terminating signal ends the process: the lock file
// beside TARNVIK.INI, which a normal end removes itself. The signal handler
// runs no destructors, so it asks here.
#include <string>

#include "base/result.h"

namespace tarn {

// Names the file (empty: none). A path too long for the fixed buffer the
// handler reads is not kept: ENAMETOOLONG, and no file is named.
Status RemoveAtTerminate(const std::string& path);
// Forgets `path` if it is the one named; another one stays.
void ForgetAtTerminate(const std::string& path);
// Removes the named file. Async-signal-safe.
void RemoveFilesAtTerminate();

}  // namespace tarn
