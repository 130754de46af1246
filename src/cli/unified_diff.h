#pragma once
// A unified diff of two texts, made by the system's diff -u (diffutils): the
// texts go to two temporary files and diff runs on them through posix_spawn
// with a fixed argument list, no shell, its output read back.
#include <string>

#include "base/result.h"

namespace tarn {

// The hunks between `before` and `after` under the two labels; empty when
// the texts have the same lines. CR before LF is no difference here, so a
// file of LF lines and its CR LF form give no hunks. A failure says why diff
// could not run.
Result<std::string> UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeLabel,
                                const std::string& afterLabel);

}  // namespace tarn
