/*
 * Writes both texts to temporary files, runs diff with its output sent to a third, waits for it
 * and returns what that file then holds. A failed step returns a Failure with an errno value and a
 * text. The three TempFile objects live until the function returns, so their files are removed on
 * the error paths too.
 */
#include "cli/unified_diff.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/unique_fd.h"

extern char** environ;

namespace tarn {

namespace {

// A full path, since posix_spawn does not search PATH.
constexpr const char* kDiff = "/usr/bin/diff";

// A temporary file of our own, removed when it goes.
struct TempFile {
  std::string path;
  UniqueFd fd;
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/tarnset-XXXXXX";
    // mkostemp replaces the X's inside path itself, leaving the real name there. O_CLOEXEC keeps
    // these descriptors out of diff; the copy made on descriptor 1 does not carry the flag.
    fd = UniqueFd(::mkostemp(path.data(), O_CLOEXEC));
    // The template names no file of ours, so the destructor must have nothing to unlink.
    if (!fd) path.clear();
  }
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

IoError Errno(const std::string& what) { return Failure(errno, what + ": " + std::strerror(errno)); }

// A write may take just part of the text, so the loop goes on from what was done; a signal before
// any byte is written means trying again.
bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Result<std::string> UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeLabel,
                                const std::string& afterLabel) {
  TempFile a, b, out;
  if (!a.fd || !b.fd || !out.fd) return Errno("no temporary file for the diff");
  if (!WriteAll(a.fd.get(), before) || !WriteAll(b.fd.get(), after)) return Errno("cannot write the diff's files");

  std::vector<std::string> args = {"diff", "-u", "--strip-trailing-cr", "--label", beforeLabel, "--label",
                                   afterLabel, "--", a.path, b.path};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  int spawned = posix_spawn_file_actions_init(&actions);
  if (spawned == 0) {
    // Diff's output must land in our file, or the dry run would read no hunks as no change.
    spawned = posix_spawn_file_actions_adddup2(&actions, out.fd.get(), 1);
    if (spawned == 0) spawned = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (spawned == 0) spawned = posix_spawn(&pid, kDiff, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
  }
  if (spawned != 0) {
    // The spawn calls return their error number instead of setting errno, which Errno reads.
    errno = spawned;
    return Errno(std::string("cannot run ") + kDiff);
  }
  // Some systems report a program that could not be started as exit status 127, which the test
  // below also turns into a failure. A diff killed by signal 9 is shown as 137.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return Errno("cannot wait for diff");
  // 0: the same, 1: different; anything else is diff's own trouble.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return Failure(EIO, std::string(kDiff) + " failed (status " +
                            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")");
  std::string text;
  char buf[65536];
  // The descriptor shares its file offset with diff's standard output, which leaves it at the end
  // of what was written. pread with its own offset starts from 0 regardless.
  for (off_t at = 0;;) {
    ssize_t n = ::pread(out.fd.get(), buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Errno("cannot read diff's output");
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

}  // namespace tarn
