/*
 * Serves a directory of the host as a DOS drive, matching names without regard to case. Resolve
 * walks the path components down from root_, one directory at a time, and yields a DriveNode with
 * the real host path. Open and List go straight to that path and look up no component again. The
 * drive holds no state but root_, so each call sees the disk as it is at that moment, and failures
 * come back as DOS error codes.
 */
#include "dos/host_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "dos/disc_kinds.h"
#include "dos/dos_date.h"
#include "dos/dos_file.h"
#include "dos/dos_names.h"
#include "dos/safe_replace.h"
#include "dos/volume_label.h"

namespace tarn {

namespace {

std::string JoinFrom(std::string base, const std::vector<std::string>& comps, size_t from) {
  for (size_t i = from; i < comps.size(); ++i) base = JoinHostName(base, comps[i]);
  return base;
}

std::tm LocalTime(time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  return t;
}

Result<std::string> ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure(kDosNotReady);
  // Read by hand: copying the rdbuf into a string stream takes a read fault for the end.
  std::string text;
  // The last read comes up short and sets the fail bit, yet its bytes still count: 5000 bytes
  // arrive as 4096 and then 904, and only then does the loop end. Both a fault and the end stop
  // it, so bad() has to tell them apart.
  char buf[4096];
  do {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  } while (in);
  if (in.bad()) return Failure(kDosReadFault);
  return text;
}

}  // namespace

std::optional<std::vector<std::string>> Drive::DosNames(const std::vector<std::string>& hostComps) const {
  std::vector<std::string> out;
  for (const auto& c : hostComps) out.push_back(UpperAscii(c));
  return out;
}

std::string JoinHostName(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::optional<std::string> LookupHost(const std::string& dir, const std::string& name) {
  struct stat st;
  // lstat, so a link whose target is gone still counts as a name that is present.
  if (::lstat(JoinHostName(dir, name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // Directory order is arbitrary, so the smallest name in byte order wins: "readme" finds
    // "README" before "Readme" on every run.
    if (EqualsNoCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  ::closedir(d);
  return best;
}

std::vector<std::string> MissingHostNames(const std::string& dir, const std::vector<std::string>& candidates) {
  std::unordered_set<std::string> present;  // upper-cased
  DIR* d = ::opendir(dir.c_str());
  if (d) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") present.insert(UpperAscii(n));
    }
    ::closedir(d);
  }
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    // The set answers for names that differ only in case, at the cost of one directory scan
    // instead of one per candidate.
    if (present.count(UpperAscii(c))) continue;
    // The exact name counts even where the directory cannot be listed, as in LookupHost.
    struct stat st;
    if (::lstat(JoinHostName(dir, c).c_str(), &st) == 0) continue;
    out.push_back(c);
  }
  return out;
}

HostDrive::HostDrive(std::string root) : root_(std::move(root)) {}

DriveNode HostDrive::Resolve(const std::vector<std::string>& comps) const {
  DriveNode n;
  std::string cur = root_;
  if (comps.empty()) {
    n.host = n.dir = root_;
    n.exists = n.isDir = n.isRoot = true;
    struct stat st;
    if (::stat(root_.c_str(), &st) == 0) n.time = LocalTime(st.st_mtime);
    return n;
  }
  // A missing or non-directory component before the last is an error. A missing last one is not:
  // the node then has exists false, the asked name and the path where Open can create it.
  for (size_t i = 0; i < comps.size(); ++i) {
    bool last = i + 1 == comps.size();
    auto real = LookupHost(cur, comps[i]);
    struct stat st;
    // stat follows links, so a link to a directory can be walked through, while a dangling one has
    // a name but counts as not existing.
    bool found = real && ::stat(JoinHostName(cur, *real).c_str(), &st) == 0;
    if (!last && (!found || !S_ISDIR(st.st_mode))) {
      n.error = kDosPathNotFound;
      // cur already has the real spelling of the components found; the rest are added as asked.
      n.host = JoinFrom(cur, comps, i);
      return n;
    }
    if (last) {
      n.dir = cur;
      n.name = real ? *real : comps[i];
      n.host = JoinHostName(cur, n.name);
      n.exists = found;
      n.isDir = found && S_ISDIR(st.st_mode);
      if (found) n.time = LocalTime(st.st_mtime);
      return n;
    }
    cur = JoinHostName(cur, *real);
  }
  return n;
}

Result<std::unique_ptr<DosFile>> HostDrive::Open(const DriveNode& node, OpenMode mode) const {
  if (mode == OpenMode::Read) {
    // Shared with the reading function below, which keeps the descriptor open after this method
    // returns.
    auto fd = std::make_shared<UniqueFd>(::open(node.host.c_str(), O_RDONLY | O_CLOEXEC));
    if (!*fd) return Failure(ErrnoToDos(errno));
    struct stat st {};
    // Only a regular file has a meaningful length; a device or pipe is passed on as 0.
    const uint64_t size = ::fstat(fd->get(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    return MakeReadingFile([fd](char* buf, size_t n) -> Result<size_t> {
      for (;;) {
        ssize_t r = ::read(fd->get(), buf, n);
        // A signal can interrupt a read before any data arrives; that is no fault, so it is tried
        // again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Failure(kDosReadFault);
        return static_cast<size_t>(r);
      }
    }, size);
  }
  // Any mode but Read and Append empties an existing file as soon as it is opened.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == OpenMode::Append ? O_APPEND : O_TRUNC);
  UniqueFd fd(::open(node.host.c_str(), flags, 0666));
  if (!fd) return Failure(ErrnoToDos(errno));
  return MakeWritingFile(std::move(fd));
}

Result<std::vector<DirEntry>> HostDrive::List(const DriveNode& dir, const std::string& pattern) const {
  std::vector<DirEntry> out;
  DIR* d = ::opendir(dir.host.c_str());
  if (!d) return Failure(errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : kDosNotReady);
  std::vector<std::pair<std::string, std::string>> names;  // upper-cased, real
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // which. It is saved before closedir can change it.
  errno = 0;
  while (dirent* de = ::readdir(d)) {
    std::string n = de->d_name;
    if (n == "." || n == "..") {
      // As on a DOS disk, a root directory shows no "." and "..".
      if (!dir.isRoot) names.emplace_back(n, n);
    } else if (IsValid83(n)) {
      names.emplace_back(UpperAscii(n), n);
    }
  }
  bool readFailed = errno != 0;
  ::closedir(d);
  if (readFailed) return Failure(kDosNotReady);
  // Case variants of one name: the one a lookup of the upper-cased name picks.
  std::sort(names.begin(), names.end());
  // unique keeps the first of each run. Capitals sort before small letters in byte order, so of
  // "README" and "readme" the former stays.
  names.erase(std::unique(names.begin(), names.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
              names.end());
  for (const auto& [upper, real] : names) {
    if (!DosWildMatch(pattern, upper)) continue;
    struct stat st;
    // An entry deleted since the scan, or a link that leads nowhere, is left out without failing
    // the listing.
    if (::stat(JoinHostName(dir.host, real).c_str(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    DirEntry e;
    e.name = upper;
    e.attr = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) e.attr |= kAttrReadOnly;
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    // A DOS entry has 32 bits for the size, so a larger file shows the limit instead of a wrapped
    // number.
    e.size = static_cast<uint32_t>(std::min(size, kMaxDosFileSize));
    SetDosTime(e, st.st_mtime);
    out.push_back(e);
  }
  return out;
}

Result<std::string> HostDrive::Label() const {
  char* real = ::realpath(root_.c_str(), nullptr);
  if (!real) return Failure(kDosNotReady);
  // The mount table lists resolved paths, so root_ must be free of links and ".." before it is
  // compared. realpath allocates the result, which is freed once copied.
  std::string mountPoint = real;
  std::free(real);
  Result<std::string> mounts = ReadWholeFile("/proc/self/mountinfo");
  // Without the mount table nothing says a device is mounted here: no
  // label, as for a plain directory.
  if (!mounts) return std::string();
  auto source = MountSource(*mounts, mountPoint);
  struct stat st;
  if (!source || ::stat(source->c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::string();  // a plain directory
  return DeviceLabel(*source);
}

}  // namespace tarn
