#pragma once
// Finding a program on PATH the way DOS finds a command: in PATH order, the
// exact name first, else any case (the first match in byte order).
#include <string>

namespace tarn {

// Full path of the executable `name` on `path` (a PATH value; an empty entry
// is the working directory); a name with a slash is taken as it is. Empty
// when there is none.
std::string FindOnPath(const std::string& name, const std::string& path);

}  // namespace tarn
