/*
 * Serves bytes at a given offset, from memory or from an open regular file, and reports a size and
 * change stamp. Open checks the descriptor itself rather than the path, so the file examined is
 * the one read later. Reads carry their own offset and share no file position, so they may come in
 * any order.
 */
#include "viewer/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarn {
namespace {

IoError Fail(int err) { return Failure(err, std::strerror(err)); }
IoError NotAFile(const char* why) { return Failure(EINVAL, why); }

}  // namespace

Result<size_t> MemorySource::ReadAt(uint64_t offset, char* buf, size_t n) {
  // Tested first so that the subtraction below cannot wrap: with 10 bytes, offset 8 and n 5 give
  // 2.
  if (offset >= bytes_.size()) return size_t{0};
  const size_t take = std::min<size_t>(n, bytes_.size() - static_cast<size_t>(offset));
  std::memcpy(buf, bytes_.data() + offset, take);
  return take;
}

Result<std::unique_ptr<FileSource>> FileSource::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return Fail(errno);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return NotAFile("it is a directory");
  if (S_ISFIFO(st.st_mode)) return NotAFile("it is a pipe (FIFO), not a file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return NotAFile("it is a device, not a file");
  if (S_ISSOCK(st.st_mode)) return NotAFile("it is a socket, not a file");
  if (!S_ISREG(st.st_mode)) return NotAFile("it is not a regular file");
  // A first read says at once whether the file can be read at all.
  char probe;
  if (pread(fd.get(), &probe, 1, 0) < 0) return Fail(errno);
  return std::unique_ptr<FileSource>(new FileSource(std::move(fd)));
}

ByteSource::State FileSource::Now() {
  struct stat st {};
  // A failed fstat comes out as size 0 and stamp 0, as State cannot carry an error.
  if (fstat(fd_.get(), &st) != 0) return State{};
  return State{static_cast<uint64_t>(st.st_size),
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Result<size_t> FileSource::ReadAt(uint64_t offset, char* buf, size_t n) {
  for (;;) {
    ssize_t got = pread(fd_.get(), buf, n, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<size_t>(got);
    // Only an interrupted read is tried again; a short count is returned as it is.
    if (errno != EINTR) return Fail(errno);
  }
}

}  // namespace tarn
