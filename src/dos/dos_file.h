#pragma once
// The two kinds of open file every drive hands out: one that reads from a
// byte source (a host file or a file inside an image) line by line, and one
// that writes a host file through a buffer.
#include <functional>
#include <memory>
#include <string>

#include "dos/dosfs.h"

namespace tarn {

// Bytes read into the buffer, 0 at the end, -1 on a read error.
using ByteSource = std::function<long(char* buf, size_t n)>;

std::unique_ptr<DosFile> MakeReadingFile(ByteSource src);
// Takes the descriptor; it is closed by Close or when the file goes.
std::unique_ptr<DosFile> MakeWritingFile(int fd);

}  // namespace tarn
