#pragma once
// Where the viewer's bytes come from: memory (tests, benchmarks), or a file
// read a block at a time with pread, never mapped, so a file that another
// program truncates cannot end the viewer and a large one costs no memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/unique_fd.h"

namespace tarn {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The size and a stamp that changes with the content (the file's mtime),
  // asked afresh at each call.
  struct State {
    uint64_t size = 0;
    int64_t stamp = 0;
    bool operator==(const State&) const = default;
  };
  virtual State Now() = 0;
  // Up to n bytes at offset into buf: how many (0 at or past the end).
  virtual Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) = 0;
};

// Bytes in memory, which must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  State Now() override { return State{bytes_.size(), 0}; }
  Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override;

 private:
  std::string_view bytes_;
};

// A regular file, open for the viewer's whole run.
class FileSource : public ByteSource {
 public:
  // Opens `path` (a FIFO does not wait for a writer): only a regular file
  // is taken, anything else fails with why in words.
  static Result<std::unique_ptr<FileSource>> Open(const std::string& path);
  State Now() override;
  Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override;

 private:
  explicit FileSource(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace tarn
