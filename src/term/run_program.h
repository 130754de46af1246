#pragma once
// Starting another program and waiting for it while other threads run (the
// audio output): posix_spawn, so the child runs nothing of ours between fork
// and exec that could find a lock held by a thread that is not there.
#include <string>
#include <vector>

#include "base/result.h"

namespace tarn {

// Runs `program` (a path, or a name looked up on PATH) with `args`, this
// process's environment with `env` (NAME=VALUE) laid over it, and waits for
// it. It starts with nothing blocked and the default action for every signal
// the terminal host catches or ignores; SIGHUP stays ignored when
// `hangupIgnored` (nohup's promise). Its exit status, 128 + the signal that
// ended it; a failure (errno) when it could not be started.
Result<int> SpawnAndWait(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, bool hangupIgnored);

}  // namespace tarn
