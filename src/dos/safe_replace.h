#pragma once
// Replacing a file so that it is never missing or half written: the new
// contents go whole into a temporary file in the same directory, are checked
// and synced; the old file's backup is made under a name of its own and only
// then put in the backup's place; an atomic rename puts the new file in
// place. The old file's owner and permissions carry over.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tarn {

// One step of the file services on a host file, told to a FileHook before it
// is taken. The steps that change the disk are the system calls themselves:
// "create" (a new file, never through a link), "write" (`data` appended),
// "sync", "link" (`path` gets the second name `to`), "rename" (`path` takes
// the name `to`), "unlink" and "syncdir" (`path` a directory). Around them:
// "check" (the temporary file read back), "keep" and "backup" (before the old
// file is kept under another name, before its backup is made) and "read" (a
// read of `path`, one per line or chunk read). Paths are host paths.
struct FileStep {
  std::string_view step;
  std::string_view path;
  std::string_view to;
  std::string_view data;
};

// Fault injection and recording for tests: a DOS error makes the step fail as
// if the system had (a failed "link" acts as a file system without hard
// links: the copy is made instead); 0 lets it go ahead.
using FileHook = std::function<int(const FileStep& step)>;

// What a replace did besides the replace.
struct Replaced {
  std::string keptAs;   // the name the old file is also kept under (see keepNames)
  unsigned otherNames = 0;  // other hard links of the old file: they go on naming the old version
};

// `dir` is the host directory; `target`, `tmp` and `backup` are names in it
// (`backup` may be empty: no backup). The new backup is made under the name
// ScratchName(backup, '~') and renamed over `backup` just before the new file
// takes the target's name; the old backup stays meanwhile under
// ScratchName(backup, '$') (where hard links can be made), so a failed save
// leaves it where it was. With
// `keepNames`, the old file is also kept under the first of them that is
// free, never over another file (a save over another program's change). On
// failure the temporary file is removed, the old file and its backup are
// untouched, and the failure's DOS error and reason say what went wrong
// ("TARNVIK.INI not saved: the disk is full (writing TARNVIK.TMP); the old
// file is unchanged"). An old file without any write bit is not replaced
// (5, "X is read-only: not saved"), nor one this user may not write (5, "X is
// not writable for you: not saved"). SIGTERM, SIGHUP, SIGINT and SIGQUIT wait
// until the replace is over, so no temporary file is left behind by them.
Result<Replaced> SafeReplaceFile(const std::string& dir, const std::string& target, const std::string& tmp,
                                 const std::string& backup, const std::string& contents,
                                 const std::vector<std::string>& keepNames, const FileHook& hook);

// A name beside `name` for a step of the replace: its last character made
// `mark` ("TARNVIK.BA~"), or the other of "~" and "$" where it is `mark`
// already.
std::string ScratchName(const std::string& name, char mark);

// errno of a failed system call as a DOS error number, and back.
int ErrnoToDos(int err);
int DosToErrno(int dosError);

}  // namespace tarn
