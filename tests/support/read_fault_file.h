#pragma once
// A file that every process fails to read (EIO, as from a dying disk or a
// share that drops), for the real program end to end: the test process's
// own /proc/self/mem bound over it, whose first bytes no one can read.
// Needs root; ok() says whether it could be made. The file underneath comes
// back unchanged when it is let go.
#include <sys/mount.h>

#include <string>

namespace tarn::test {

class ReadFaultFile {
 public:
  explicit ReadFaultFile(std::string path) : path_(std::move(path)) {
    mounted_ = ::mount("/proc/self/mem", path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~ReadFaultFile() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  ReadFaultFile(const ReadFaultFile&) = delete;
  ReadFaultFile& operator=(const ReadFaultFile&) = delete;
  bool ok() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace tarn::test
