#pragma once
// Replacing a file so that it is never missing or half written: the new
// contents go whole into a temporary file in the same directory, are checked
// and synced, the old file is kept as the backup (a hard link, or a copy
// where links are not supported), and an atomic rename puts the new file in
// place. The old file's owner and permissions carry over.
#include <functional>
#include <string>

#include "base/result.h"

namespace tarn {

// Steps, in order, as named to `hook`: "create", "write", "sync", "check",
// "backup" and "link" (only when there is an old file and a backup name),
// "rename". A hook returning a DOS error makes that step fail as if the
// system had; a failed "link" acts as a file system without hard links, so
// the backup is made as a copy.
using SafeReplaceHook = std::function<int(const std::string& step)>;

// `dir` is the host directory; `target`, `tmp` and `backup` are names in it
// (`backup` may be empty: no backup). On failure the temporary file is
// removed, the old file is untouched, and the failure's DOS error and reason
// say what went wrong ("TARNVIK.INI not saved: the disk is full (writing
// TARNVIK.TMP); the old file is unchanged"). An old file without any write
// bit is not replaced (5, "X is read-only: not saved"). SIGTERM, SIGHUP,
// SIGINT and SIGQUIT wait until the replace is over, so no temporary file is
// left behind by them.
Status SafeReplaceFile(const std::string& dir, const std::string& target, const std::string& tmp,
                       const std::string& backup, const std::string& contents, const SafeReplaceHook& hook);

// errno of a failed system call as a DOS error number, and back.
int ErrnoToDos(int err);
int DosToErrno(int dosError);

}  // namespace tarn
