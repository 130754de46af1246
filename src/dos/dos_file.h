#pragma once
// The two kinds of open file every drive hands out: one that reads from a
// byte source (a host file or a file inside an image) line by line, and one
// that writes a host file through a buffer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/unique_fd.h"
#include "dos/dosfs.h"

namespace tarn {

// Bytes read into the buffer, 0 at the end; a failure carries its DOS error.
using ByteSource = std::function<Result<size_t>(char* buf, size_t n)>;

// `size`: what the file holds as far as its drive knows (0: not known), so
// a whole read takes its room once instead of growing into it.
std::unique_ptr<DosFile> MakeReadingFile(ByteSource src, uint64_t size = 0);
std::unique_ptr<DosFile> MakeWritingFile(UniqueFd fd);

// The rest of an open file, up to `most` bytes, and the file closed; the DOS
// error of the read or, after a whole read, of the close.
Result<std::string> ReadToEnd(DosFile& file, size_t most = SIZE_MAX);

}  // namespace tarn
