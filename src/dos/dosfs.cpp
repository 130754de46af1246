#include "dos/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "dos/dos_names.h"
#include "dos/drive_map.h"
#include "dos/iso_image.h"
#include "dos/safe_replace.h"
#include "dos/volume_label.h"

namespace tarn {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The name in `dir` a DOS name stands for: the exact name when present,
// else the first case-insensitive match in byte order.
std::optional<std::string> LookupHost(const std::string& dir, const std::string& name) {
  struct stat st;
  if (::lstat(Join(dir, name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    if (EqualsNoCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  ::closedir(d);
  return best;
}

const IsoEntry* LookupIso(const std::vector<IsoEntry>& entries, const std::string& name) {
  const IsoEntry* best = nullptr;
  for (const IsoEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (e.name == name) return &e;
    if (EqualsNoCase(e.name, name) && (!best || e.name < best->name)) best = &e;
  }
  return best;
}

void SetTime(DirEntry& d, std::tm t) {
  if (t.tm_year < 80) {
    t = std::tm{};
    t.tm_year = 80;
    t.tm_mday = 1;
  } else if (t.tm_year > 207) {
    t = std::tm{};
    t.tm_year = 207;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
  }
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = std::min(t.tm_sec, 59) & ~1;  // DOS keeps seconds in steps of two
}

void SetTime(DirEntry& d, time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  SetTime(d, t);
}

uint32_t Size32(uint64_t size) { return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// --- open files -----------------------------------------------------------

// Reading, from a host file or an image, through one buffer.
class ReadingFile : public DosFile {
 public:
  using Source = std::function<long(char*, size_t)>;  // bytes read, 0 at the end, -1 on error
  explicit ReadingFile(Source src) : src_(std::move(src)) {}

  bool ReadLine(std::string& line) override {
    line.clear();
    if (AtEnd()) return false;
    for (;;) {
      if (pos_ == buf_.size() && !Fill(1)) return true;
      const char* p = buf_.data() + pos_;
      const char* end = buf_.data() + buf_.size();
      const char* q = p;
      while (q < end && *q != '\r' && *q != '\n' && *q != '\x1a') ++q;
      line.append(p, q);
      pos_ += static_cast<size_t>(q - p);
      if (q == end) continue;
      char c = *q;
      if (c == '\x1a') {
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
  bool WriteLine(const std::string&) override {
    error_ = kDosAccessDenied;
    return false;
  }
  bool Write(const std::string&) override {
    error_ = kDosAccessDenied;
    return false;
  }
  bool Close() override {
    src_ = nullptr;
    done_ = true;
    buf_.clear();
    pos_ = 0;
    return true;
  }
  int LastError() const override { return error_; }

 private:
  bool AtEnd() {
    int c = Peek(0);
    return c < 0 || (c == 0x1a && Peek(1) < 0);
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
      buf_.resize(old + kChunk);
      long got = src_ ? src_(buf_.data() + old, kChunk) : 0;
      buf_.resize(old + static_cast<size_t>(std::max(got, 0L)));
      if (got < 0) error_ = kDosReadFault;
      if (got <= 0) done_ = true;
    }
    return buf_.size() >= need;
  }

  Source src_;
  std::string buf_;
  size_t pos_ = 0;
  bool done_ = false;
  int error_ = 0;
};

class WritingFile : public DosFile {
 public:
  explicit WritingFile(int fd) : fd_(fd) {}
  ~WritingFile() override { Close(); }

  bool ReadLine(std::string& line) override {
    line.clear();
    return false;
  }
  bool Eof() override { return true; }
  bool WriteLine(const std::string& line) override { return Write(line) && Write("\r\n"); }
  bool Write(const std::string& bytes) override {
    if (fd_ < 0) {
      if (!error_) error_ = kDosAccessDenied;
      return false;
    }
    if (error_) return false;
    buf_ += bytes;
    return buf_.size() < kChunk || Flush();
  }
  bool Close() override {
    if (fd_ < 0) return error_ == 0;
    Flush();
    if (::close(fd_) != 0 && !error_) error_ = ErrnoToDos(errno);
    fd_ = -1;
    return error_ == 0;
  }
  int LastError() const override { return error_; }

 private:
  bool Flush() {
    size_t off = 0;
    while (off < buf_.size() && !error_) {
      ssize_t w = ::write(fd_, buf_.data() + off, buf_.size() - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error_ = w < 0 ? ErrnoToDos(errno) : kDosDiskFull;
      else off += static_cast<size_t>(w);
    }
    buf_.clear();
    return error_ == 0;
  }

  int fd_;
  std::string buf_;
  int error_ = 0;
};

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// --- where a path leads ------------------------------------------------------

struct DosFs::Impl {
  DriveMap map;
  std::string cwd;

  Impl(const std::function<std::optional<std::string>(const std::string&)>& env, const std::string& cwdIn)
      : map(env, cwdIn), cwd(cwdIn) {}

  // A path taken apart: the drive (0 for a host path) and its components
  // from that drive's root (or from "/").
  struct Parsed {
    int error = 0;
    char drive = 0;
    std::vector<std::string> comps;
  };

  struct Where {
    int error = 0;      // the path cannot be followed: 3 or 21
    char drive = 0;     // 0: a host path
    bool image = false;
    std::string host;   // host path (as far as it exists, then as given); image file for images
    std::string dir;    // host directory that holds it (host files)
    std::string name;   // its name there: the real one, or as given
    bool exists = false, isDir = false, isRoot = false;
    std::shared_ptr<IsoImage> iso;
    IsoEntry entry;     // the image entry (exists) or the directory holding it
  };

  Parsed Parse(const std::string& path) const {
    Parsed p;
    if (!path.empty() && path[0] == '/') {
      p.comps = HostComponents(path);
      return p;
    }
    std::string rest = path;
    char drive = map.CurrentDrive();
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
      rest = path.substr(2);
    }
    p.drive = drive;
    if (!map.Root(drive)) {
      p.error = kDosPathNotFound;
      return p;
    }
    if (rest.empty() || !IsSeparator(rest[0])) {
      // Relative: the working directory on the current drive, the root elsewhere.
      if (drive == map.CurrentDrive()) p.comps = map.CurrentComponents();
    }
    size_t i = 0;
    while (i <= rest.size()) {
      size_t j = i;
      while (j < rest.size() && !IsSeparator(rest[j])) ++j;
      std::string c = rest.substr(i, j - i);
      if (c == "..") {
        if (!p.comps.empty()) p.comps.pop_back();
      } else if (!c.empty() && c != ".") {
        while (c.size() > 1 && c.back() == '.') c.pop_back();  // DOS ignores trailing dots
        p.comps.push_back(c);
      }
      i = j + 1;
    }
    return p;
  }

  Where Resolve(const std::string& path) const {
    Where w;
    Parsed p = Parse(path);
    w.drive = p.drive;
    if (p.error) {
      w.error = p.error;
      return w;
    }
    if (p.drive == 0) return WalkHost("/", p.comps, w);
    switch (map.Kind(p.drive)) {
      case DriveKind::Unmapped: w.error = kDosPathNotFound; return w;
      case DriveKind::Gone:
        w.error = kDosNotReady;
        w.host = JoinHostFrom(*map.Root(p.drive), p.comps);
        return w;
      case DriveKind::Image: return WalkImage(*map.Root(p.drive), p.comps, w);
      case DriveKind::Directory: break;
    }
    return WalkHost(*map.Root(p.drive), p.comps, w);
  }

  static std::string JoinHostFrom(std::string base, const std::vector<std::string>& comps, size_t from = 0) {
    for (size_t i = from; i < comps.size(); ++i) base = Join(base, comps[i]);
    return base;
  }

  static Where& WalkHost(const std::string& root, const std::vector<std::string>& comps, Where& w) {
    std::string cur = root;
    if (comps.empty()) {
      w.host = w.dir = root;
      w.exists = w.isDir = w.isRoot = true;
      return w;
    }
    for (size_t i = 0; i < comps.size(); ++i) {
      bool last = i + 1 == comps.size();
      auto real = LookupHost(cur, comps[i]);
      struct stat st;
      bool found = real && ::stat(Join(cur, *real).c_str(), &st) == 0;
      if (!found && !last) {
        w.error = kDosPathNotFound;
        w.host = JoinHostFrom(cur, comps, i);
        return w;
      }
      if (!last && !S_ISDIR(st.st_mode)) {
        w.error = kDosPathNotFound;
        w.host = JoinHostFrom(cur, comps, i);
        return w;
      }
      if (last) {
        w.dir = cur;
        w.name = real ? *real : comps[i];
        w.host = Join(cur, w.name);
        w.exists = found;
        w.isDir = found && S_ISDIR(st.st_mode);
        return w;
      }
      cur = Join(cur, *real);
    }
    return w;
  }

  static Where& WalkImage(const std::string& image, const std::vector<std::string>& comps, Where& w) {
    w.image = true;
    w.host = image;
    w.iso = IsoImage::Open(image);
    if (!w.iso) {
      w.error = kDosNotReady;
      return w;
    }
    w.entry = w.iso->Root();
    if (comps.empty()) {
      w.exists = w.isDir = w.isRoot = true;
      return w;
    }
    std::vector<IsoEntry> list;
    for (size_t i = 0; i < comps.size(); ++i) {
      bool last = i + 1 == comps.size();
      if (!w.iso->ReadDir(w.entry, list)) {
        w.error = kDosNotReady;
        return w;
      }
      const IsoEntry* e = LookupIso(list, comps[i]);
      if (!e || (!last && !e->dir)) {
        if (last) {
          w.name = comps[i];
          return w;  // w.entry stays the directory that would hold it
        }
        w.error = kDosPathNotFound;
        return w;
      }
      w.entry = *e;
      if (last) {
        w.name = e->name;
        w.exists = true;
        w.isDir = e->dir;
      }
    }
    return w;
  }

  // The label of a drive right now (see VolumeLabel).
  int Label(char drive, std::string& label) const {
    label.clear();
    switch (map.Kind(drive)) {
      case DriveKind::Unmapped: return kDosPathNotFound;
      case DriveKind::Gone: return kDosNotReady;
      case DriveKind::Image: return IsoLabel(*map.Root(drive), label);
      case DriveKind::Directory: break;
    }
    char* real = ::realpath(map.Root(drive)->c_str(), nullptr);
    if (!real) return kDosNotReady;
    std::string mountPoint = real;
    std::free(real);
    auto source = MountSource(ReadWholeFile("/proc/self/mountinfo"), mountPoint);
    struct stat st;
    if (!source || ::stat(source->c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return kDosOk;  // a plain directory
    return DeviceLabel(*source, label);
  }
};

DosFs::DosFs(std::function<std::optional<std::string>(const std::string&)> env, std::string cwd)
    : impl_(std::make_unique<Impl>(env, cwd)) {
  QuietCdio();
}

DosFs::~DosFs() = default;

std::optional<std::string> DosFs::HostPath(const std::string& path) const {
  Impl::Where w = impl_->Resolve(path);
  if (w.image || (w.host.empty() && w.error)) return std::nullopt;
  return w.host;
}

std::optional<std::string> DosFs::DosPath(const std::string& hostPath) const {
  auto at = impl_->map.Locate(JoinHost(HostComponents(hostPath, impl_->cwd)));
  if (!at) return std::nullopt;
  std::string s = std::string(1, at->drive) + ":";
  if (at->rest.empty()) return s + "\\";
  for (const auto& c : at->rest) s += "\\" + UpperAscii(c);
  return s;
}

std::optional<std::string> DosFs::DriveRoot(char letter) const { return impl_->map.Root(letter); }

char DosFs::CurrentDrive() const { return impl_->map.CurrentDrive(); }

std::string DosFs::CurrentDir() const {
  std::string s;
  for (const auto& c : impl_->map.CurrentComponents()) s += "\\" + UpperAscii(c);
  return s.empty() ? "\\" : s;
}

bool DosFs::Exists(const std::string& path) const {
  if (path.empty()) return false;
  Impl::Where w = impl_->Resolve(path);
  return !w.error && w.exists;
}

std::string DosFs::NonRegularKind(const std::string& path) const {
  if (path.empty()) return {};
  Impl::Where w = impl_->Resolve(path);
  if (w.error || !w.exists) return {};
  if (w.isDir) return "a directory";
  if (w.image) return {};
  struct stat st;
  if (::stat(w.host.c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return {};
}

std::unique_ptr<DosFile> DosFs::Open(const std::string& path, OpenMode mode, int* error) {
  int dummy;
  int& err = error ? *error : dummy;
  err = kDosOk;
  if (path.empty()) {
    err = kDosFileNotFound;
    return nullptr;
  }
  Impl::Where w = impl_->Resolve(path);
  if (w.error) {
    err = w.error;
    return nullptr;
  }
  if (w.isDir) {
    err = kDosAccessDenied;
    return nullptr;
  }
  if (mode == OpenMode::Read) {
    if (!w.exists) {
      err = kDosFileNotFound;
      return nullptr;
    }
    if (w.image) {
      auto iso = w.iso;
      IsoEntry entry = w.entry;
      uint64_t offset = 0;
      return std::make_unique<ReadingFile>([iso, entry, offset](char* buf, size_t n) mutable -> long {
        long got = iso->Read(entry, offset, buf, n);
        if (got > 0) offset += static_cast<uint64_t>(got);
        return got;
      });
    }
    int fd = ::open(w.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      err = ErrnoToDos(errno);
      return nullptr;
    }
    auto closer = std::shared_ptr<int>(new int(fd), [](int* p) {
      ::close(*p);
      delete p;
    });
    return std::make_unique<ReadingFile>([closer](char* buf, size_t n) -> long {
      for (;;) {
        ssize_t r = ::read(*closer, buf, n);
        if (r < 0 && errno == EINTR) continue;
        return static_cast<long>(r);
      }
    });
  }
  if (w.image) {
    err = kDosAccessDenied;
    return nullptr;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OpenMode::Append ? O_APPEND : O_TRUNC);
  int fd = ::open(w.host.c_str(), flags, 0666);
  if (fd < 0) {
    err = ErrnoToDos(errno);
    return nullptr;
  }
  return std::make_unique<WritingFile>(fd);
}

bool DosFs::Delete(const std::string& path, int* error) {
  int dummy;
  int& err = error ? *error : dummy;
  err = kDosOk;
  Impl::Where w = impl_->Resolve(path);
  if (path.empty()) err = kDosFileNotFound;
  else if (w.error) err = w.error;
  else if (!w.exists) err = kDosFileNotFound;
  else if (w.image || w.isDir) err = kDosAccessDenied;
  else if (::unlink(w.host.c_str()) != 0) err = ErrnoToDos(errno);
  return err == kDosOk;
}

bool DosFs::Rename(const std::string& from, const std::string& to, int* error) {
  int dummy;
  int& err = error ? *error : dummy;
  err = kDosOk;
  if (from.empty() || to.empty()) {
    err = kDosFileNotFound;
    return false;
  }
  Impl::Where a = impl_->Resolve(from);
  Impl::Where b = impl_->Resolve(to);
  if (a.error) err = a.error;
  else if (!a.exists || a.isRoot) err = kDosFileNotFound;
  else if (b.error) err = b.error;
  else if (a.image || b.image) err = kDosAccessDenied;
  else if (a.drive != b.drive && a.drive && b.drive) err = kDosNotSameDevice;
  if (err) return false;
  std::string target = b.host;
  if (b.exists) {
    struct stat sa, sb;
    bool same = ::stat(a.host.c_str(), &sa) == 0 && ::stat(b.host.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
                sa.st_ino == sb.st_ino;
    if (!same) {
      err = kDosAccessDenied;
      return false;
    }
    // Only the case changes: take the new name as given.
    std::string given = to;
    size_t cut = given.find_last_of("\\/:");
    target = Join(b.dir, cut == std::string::npos ? given : given.substr(cut + 1));
  }
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EINVAL || errno == ENOSYS) {
      if (::rename(a.host.c_str(), target.c_str()) == 0) return true;
    } else if (errno == EEXIST && b.exists) {
      // A change of case on a file system that ignores case.
      if (::rename(a.host.c_str(), target.c_str()) == 0) return true;
    }
    err = errno == EXDEV ? kDosNotSameDevice : ErrnoToDos(errno);
    return false;
  }
  return true;
}

int DosFs::FindAll(const std::string& pattern, int attrMask, std::vector<DirEntry>& out) const {
  out.clear();
  if (pattern.empty()) return kDosFileNotFound;
  size_t cut = pattern.find_last_of("\\/");
  std::string dirPart, namePart;
  if (cut != std::string::npos) {
    dirPart = pattern.substr(0, cut + 1);
    namePart = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dirPart = pattern.substr(0, 2);
    namePart = pattern.substr(2);
  } else {
    namePart = pattern;
  }
  Impl::Where w = impl_->Resolve(dirPart);
  if (w.error) return w.error;
  if (!w.exists || !w.isDir) return kDosPathNotFound;

  // The drive whose label applies.
  char drive = w.drive;
  if (!drive) {
    if (auto at = impl_->map.Locate(w.host); at && at->rest.empty()) drive = at->drive;
  }
  auto labelEntry = [&](DirEntry& e) {
    std::string label;
    if (!drive || impl_->Label(drive, label) != kDosOk || label.empty()) return false;
    e = DirEntry{};
    e.name = LabelEntryName(label);
    e.attr = kAttrVolume;
    if (w.image) SetTime(e, w.iso->Root().time);
    else {
      struct stat st;
      if (::stat(w.host.c_str(), &st) == 0) SetTime(e, st.st_mtime);
    }
    return true;
  };

  if (attrMask == kAttrVolume) {
    DirEntry e;
    if (!labelEntry(e)) return kDosNoMoreFiles;
    out.push_back(e);
    return kDosOk;
  }
  if (namePart.empty()) return kDosFileNotFound;

  std::vector<DirEntry> all;
  if (w.image) {
    std::vector<IsoEntry> list;
    if (!w.iso->ReadDir(w.entry, list)) return kDosNotReady;
    for (const IsoEntry& ie : list) {
      bool dots = ie.name == "." || ie.name == "..";
      if (dots ? w.isRoot : !IsValid83(ie.name)) continue;
      DirEntry e;
      e.name = UpperAscii(ie.name);
      e.attr = kAttrReadOnly | (ie.dir ? kAttrDirectory : kAttrArchive) | (ie.hidden ? kAttrHidden : 0);
      e.size = ie.dir ? 0 : Size32(ie.size);
      SetTime(e, ie.time);
      all.push_back(e);
    }
  } else {
    DIR* d = ::opendir(w.host.c_str());
    if (!d) return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : kDosNotReady;
    std::vector<std::pair<std::string, std::string>> names;  // upper-cased, real
    errno = 0;
    while (dirent* de = ::readdir(d)) {
      std::string n = de->d_name;
      if (n == "." || n == "..") {
        if (!w.isRoot) names.emplace_back(n, n);
      } else if (IsValid83(n)) {
        names.emplace_back(UpperAscii(n), n);
      }
    }
    bool readFailed = errno != 0;
    ::closedir(d);
    if (readFailed) return kDosNotReady;
    // Case variants of one name: the one a lookup of the upper-cased name picks.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                names.end());
    for (const auto& [upper, real] : names) {
      if (!DosWildMatch(namePart, upper)) continue;
      struct stat st;
      if (::stat(Join(w.host, real).c_str(), &st) != 0) continue;
      if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
      DirEntry e;
      e.name = upper;
      e.attr = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
      if (!(st.st_mode & S_IWUSR)) e.attr |= kAttrReadOnly;
      e.size = S_ISDIR(st.st_mode) ? 0 : Size32(static_cast<uint64_t>(st.st_size));
      SetTime(e, st.st_mtime);
      all.push_back(e);
    }
  }

  const int special = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (const DirEntry& e : all) {
    if (e.attr & special & ~attrMask) continue;
    if (!DosWildMatch(namePart, e.name)) continue;
    out.push_back(e);
  }
  // "." and ".." lead, as on disc; then byte order of the name.
  auto rank = [](const DirEntry& e) { return e.name == "." ? 0 : e.name == ".." ? 1 : 2; };
  std::stable_sort(out.begin(), out.end(), [&](const DirEntry& x, const DirEntry& y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    return x.name < y.name;
  });
  if ((attrMask & kAttrVolume) && w.isRoot) {
    DirEntry e;
    if (labelEntry(e) && DosWildMatch(namePart, e.name)) out.insert(out.begin(), e);
  }
  return out.empty() ? kDosNoMoreFiles : kDosOk;
}

bool DosFs::SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                        const std::string& backupName, std::string* message) {
  auto baseName = [](const std::string& n) {
    size_t cut = n.find_last_of("\\/:");
    return cut == std::string::npos ? n : n.substr(cut + 1);
  };
  Impl::Where w = impl_->Resolve(path);
  std::string shown = baseName(path);
  auto fail = [&](const std::string& why) {
    if (message) *message = shown + " not saved: " + why + (w.exists ? "; the old file is unchanged" : "");
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (w.error == kDosNotReady) return fail("the drive is not ready");
  if (w.error) return fail("the directory does not exist");
  if (w.image) return fail("the disk is read-only");
  if (w.isDir) return fail("it is a directory");
  std::string dir = w.dir, name = w.name;
  // A symbolic link: replace the file it names, where it lies.
  struct stat lst;
  if (w.exists && ::lstat(w.host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(w.host.c_str(), nullptr);
    if (!real) return fail("the link cannot be followed");
    std::string r = real;
    std::free(real);
    size_t slash = r.find_last_of('/');
    dir = slash == 0 ? "/" : r.substr(0, slash);
    name = r.substr(slash + 1);
  }
  auto inDir = [&](const std::string& n) -> std::string {
    if (n.empty()) return n;
    std::string b = baseName(n);
    auto real = LookupHost(dir, b);
    return real ? *real : b;
  };
  return SafeReplaceFile(dir, name, inDir(tmpName), inDir(backupName), contents, faultHook, message);
}

int DosFs::VolumeLabel(char drive, std::string& label) const {
  label.clear();
  if (drive == 0 || drive == '@') drive = impl_->map.CurrentDrive();
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (drive < 'A' || drive > 'Z') return kDosPathNotFound;
  return impl_->Label(drive, label);
}

}  // namespace tarn
