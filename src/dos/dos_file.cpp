#include "dos/dos_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dos/safe_replace.h"

namespace tarn {

namespace {

// Writes and whole reads go through buffers of this size.
constexpr size_t kChunk = 64 * 1024;
// Lines are read in smaller steps: a reader after the first few lines of a
// large file (the door list atop TARNVIK.DAT) reads no more than it needs.
constexpr size_t kLineChunk = 8 * 1024;
// The most room a whole read takes ahead from the file's size.
constexpr uint64_t kMostRoom = 16u << 20;
// DOS's end-of-text mark, ^Z.
constexpr char kEndOfText = '\x1a';

// Reading, from a host file or an image, through one buffer.
class ReadingFile : public DosFile {
 public:
  ReadingFile(ByteSource src, uint64_t size) : src_(std::move(src)), size_(size) {}

  bool ReadLine(std::string& line) override {
    line.clear();
    if (AtEnd()) return false;
    for (;;) {
      if (pos_ == buf_.size() && !Fill(1)) return true;
      const char* p = buf_.data() + pos_;
      const char* end = buf_.data() + buf_.size();
      const char* q = p;
      while (q < end && *q != '\r' && *q != '\n' && *q != kEndOfText) ++q;
      line.append(p, q);
      pos_ += static_cast<size_t>(q - p);
      if (q == end) continue;
      char c = *q;
      if (c == kEndOfText) {
        if (Peek(1) < 0) {  // the DOS end-of-text mark at the very end
          ++pos_;
          return true;
        }
        line += c;
        ++pos_;
        continue;
      }
      ++pos_;
      if (c == '\r' && Peek(0) == '\n') ++pos_;
      return true;
    }
  }
  bool Eof() override { return AtEnd(); }
  // What the line reader left in the buffer first, then straight from the
  // source into the result: a whole file read in chunks is copied once.
  Result<std::string> ReadBytes(size_t most) override {
    std::string bytes(buf_, pos_, std::min(most, buf_.size() - pos_));
    buf_.erase(0, pos_ + bytes.size());
    pos_ = 0;
    // Room for the rest of the file as its drive knows it, and a byte more
    // for the read that finds its end; a size past any configuration's
    // is left to grow as it is read.
    if (size_ > taken_)
      bytes.reserve(static_cast<size_t>(std::min<uint64_t>({most, bytes.size() + (size_ - taken_) + 1, kMostRoom})));
    while (bytes.size() < most && !done_) {
      const size_t old = bytes.size();
      const size_t room = bytes.capacity() > old ? bytes.capacity() - old : kChunk;
      const size_t want = std::min({room, kChunk, most - old});
      bytes.resize(old + want);
      Result<size_t> got = src_ ? src_(bytes.data() + old, want) : Result<size_t>(size_t{0});
      bytes.resize(old + (got ? *got : 0));
      Took(got);
    }
    if (error_) return Failure(error_);
    return bytes;
  }
  Status WriteLine(const std::string&) override { return Failure(kDosAccessDenied); }
  Status Write(const std::string&) override { return Failure(kDosAccessDenied); }
  Status Close() override {
    src_ = nullptr;
    done_ = true;
    buf_.clear();
    pos_ = 0;
    if (error_) return Failure(error_);
    return {};
  }

 private:
  bool AtEnd() {
    int c = Peek(0);
    return c < 0 || (c == kEndOfText && Peek(1) < 0);
  }
  // Byte k ahead of the read position, -1 past the end.
  int Peek(size_t k) {
    if (pos_ + k >= buf_.size() && !Fill(k + 1)) return -1;
    return static_cast<unsigned char>(buf_[pos_ + k]);
  }
  // Makes at least `need` bytes available after pos_, if the file has them.
  bool Fill(size_t need) {
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    while (buf_.size() < need && !done_) {
      size_t old = buf_.size();
      buf_.resize(old + kLineChunk);
      Result<size_t> got = src_ ? src_(buf_.data() + old, kLineChunk) : Result<size_t>(size_t{0});
      buf_.resize(old + (got ? *got : 0));
      Took(got);
    }
    return buf_.size() >= need;
  }
  // What a read from the source gave: bytes, the end, or a fault.
  void Took(const Result<size_t>& got) {
    if (got) taken_ += *got;
    if (!got) error_ = got.error().code;
    if (!got || *got == 0) done_ = true;
  }

  ByteSource src_;
  uint64_t size_ = 0;   // the file's size as its drive knows it; 0: not known
  uint64_t taken_ = 0;  // bytes the source has given
  std::string buf_;
  size_t pos_ = 0;
  bool done_ = false;
  int error_ = 0;
};

class WritingFile : public DosFile {
 public:
  explicit WritingFile(UniqueFd fd) : fd_(std::move(fd)) {}
  // A file dropped without Close still gets its data; whoever needs to know
  // whether it arrived calls Close.
  ~WritingFile() override { (void)Close(); }

  bool ReadLine(std::string& line) override {
    line.clear();
    return false;
  }
  bool Eof() override { return true; }
  Status WriteLine(const std::string& line) override {
    if (Status s = Write(line); !s) return s;
    return Write("\r\n");
  }
  Status Write(const std::string& bytes) override {
    if (!fd_ && !error_) error_ = kDosAccessDenied;
    if (!error_) {
      buf_ += bytes;
      if (buf_.size() >= kChunk) Flush();
    }
    return Outcome();
  }
  Status Close() override {
    if (!fd_) return Outcome();
    Flush();
    if (Status closed = fd_.Close(); !closed && !error_) error_ = ErrnoToDos(closed.error().code);
    return Outcome();
  }

 private:
  Status Outcome() const {
    if (error_) return Failure(error_);
    return {};
  }
  void Flush() {
    size_t off = 0;
    while (off < buf_.size() && !error_) {
      ssize_t w = ::write(fd_.get(), buf_.data() + off, buf_.size() - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error_ = w < 0 ? ErrnoToDos(errno) : kDosDiskFull;
      else off += static_cast<size_t>(w);
    }
    buf_.clear();
  }

  UniqueFd fd_;
  std::string buf_;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<DosFile> MakeReadingFile(ByteSource src, uint64_t size) {
  return std::make_unique<ReadingFile>(std::move(src), size);
}

std::unique_ptr<DosFile> MakeWritingFile(UniqueFd fd) { return std::make_unique<WritingFile>(std::move(fd)); }

Result<std::string> ReadToEnd(DosFile& file, size_t most) {
  std::string bytes;
  while (bytes.size() < most) {
    Result<std::string> chunk = file.ReadBytes(most - bytes.size());
    if (!chunk) {
      (void)file.Close();  // the read's fault is the one to tell
      return chunk.error();
    }
    if (chunk->empty()) break;
    if (bytes.empty())
      bytes.swap(*chunk);  // a file read in one step is not copied again
    else
      bytes += *chunk;
  }
  if (Status closed = file.Close(); !closed) return closed.error();
  return bytes;
}

}  // namespace tarn
