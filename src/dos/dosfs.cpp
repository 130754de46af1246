#include "dos/dosfs.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "dos/dos_date.h"
#include "dos/disc_kinds.h"
#include "dos/dos_names.h"
#include "dos/drive.h"
#include "dos/dosbox_drive.h"
#include "dos/dosbox_names.h"
#include "dos/drive_map.h"
#include "dos/host_drive.h"
#include "dos/safe_replace.h"

namespace tarn {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The last component of a DOS or host path.
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Attribute bits an entry must have asked for in the search mask to be listed.
constexpr int kSpecialAttrs = kAttrHidden | kAttrSystem | kAttrDirectory;

// Drops what the mask does not ask for and puts the rest in DOS order:
// "." and ".." lead, as on disc, then byte order of the name.
void FilterAndSort(std::vector<DirEntry>& entries, int attrMask) {
  std::erase_if(entries, [attrMask](const DirEntry& e) { return (e.attr & kSpecialAttrs & ~attrMask) != 0; });
  auto rank = [](const DirEntry& e) { return e.name == "." ? 0 : e.name == ".." ? 1 : 2; };
  std::stable_sort(entries.begin(), entries.end(), [&](const DirEntry& x, const DirEntry& y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    return x.name < y.name;
  });
}

// A file open for reading whose every read the test seam sees first; a
// fault it makes ends the file there, as a failing disk would.
class HookedReading : public DosFile {
 public:
  HookedReading(std::unique_ptr<DosFile> file, FileHook hook, std::string path)
      : file_(std::move(file)), hook_(std::move(hook)), path_(std::move(path)) {}
  bool ReadLine(std::string& line) override {
    line.clear();
    return !Fault() && file_->ReadLine(line);
  }
  bool Eof() override { return error_ != 0 || file_->Eof(); }
  Result<std::string> ReadBytes(size_t most) override {
    if (Fault()) return Failure(error_);
    return file_->ReadBytes(most);
  }
  Status WriteLine(const std::string& line) override { return file_->WriteLine(line); }
  Status Write(const std::string& bytes) override { return file_->Write(bytes); }
  Status Close() override {
    Status closed = file_->Close();
    if (error_) return Failure(error_);
    return closed;
  }

 private:
  bool Fault() {
    if (!error_) error_ = hook_(FileStep{"read", path_, {}, {}});
    return error_ != 0;
  }
  std::unique_ptr<DosFile> file_;
  FileHook hook_;
  std::string path_;
  int error_ = 0;
};

}  // namespace

struct DosFs::Impl {
  DriveMap map;
  std::string cwd;
  HostDrive hostTree{"/"};  // host paths

  // The drive object of each letter, made again when the drive changes kind.
  struct Slot {
    DriveKind kind = DriveKind::Unmapped;
    std::unique_ptr<Drive> drive;
  };
  mutable std::array<Slot, kDriveLetters> slots;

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
    char drive = 0;  // 0: a host path
    const Drive* on = nullptr;
    DriveNode node;
  };

  // The drive behind a mapped letter as it is now; nullptr with the DOS
  // error when it is unmapped (3) or its directory, image or device is gone (21).
  const Drive* DriveFor(char letter, int& error) const {
    const DriveKind kind = map.Kind(letter);
    DriveSource source = map.Source(letter);
    bool dosboxDir = source == DriveSource::DosboxDisk || source == DriveSource::DosboxCd;
    error = kind == DriveKind::Unmapped ? kDosPathNotFound : kind == DriveKind::Directory || kind == DriveKind::Image
                                                                 ? kDosOk
                                                                 : kDosNotReady;
    if (error) return nullptr;
    Slot& s = slots[letter - 'A'];
    if (!s.drive || s.kind != kind) {
      s.kind = kind;
      const std::string root = *map.Root(letter);
      if (kind == DriveKind::Image) s.drive = MakeImageDrive(root, source == DriveSource::DosboxImage);
      else if (dosboxDir) s.drive = std::make_unique<DosboxDirDrive>(root, source == DriveSource::DosboxCd, map.EmulatorLabel(letter));
      else s.drive = std::make_unique<HostDrive>(root);
    }
    return s.drive.get();
  }

  // The drive's DOS names of the working directory, when it is the current drive.
  std::vector<std::string> CurrentDosComponents(const Drive& d) const {
    auto names = d.DosNames(map.CurrentComponents());
    if (names) return *names;
    std::vector<std::string> upper;
    for (const auto& c : map.CurrentComponents()) upper.push_back(UpperAscii(c));
    return upper;
  }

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
    int unused = 0;
    const Drive* d = DriveFor(drive, unused);
    if (d && d->View() != DosView::Dos) {
      std::vector<std::string> current;
      if (drive == map.CurrentDrive()) current = CurrentDosComponents(*d);
      auto comps = DosboxPathComponents(rest, current, &p.error);
      if (comps) p.comps = *comps;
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
      w.node.error = p.error;
      return w;
    }
    if (p.drive == 0) {
      w.on = &hostTree;
    } else {
      w.on = DriveFor(p.drive, w.node.error);
      if (!w.on) {
        if (w.node.error == kDosNotReady) {  // still say where it would be
          w.node.host = *map.Root(p.drive);
          for (const auto& c : p.comps) w.node.host = JoinHostName(w.node.host, c);
        }
        return w;
      }
    }
    w.node = w.on->Resolve(p.comps);
    return w;
  }

  // The label of a drive right now (see VolumeLabel).
  Result<std::string> Label(char drive) const {
    int error = 0;
    const Drive* d = DriveFor(drive, error);
    if (!d) return Failure(error);
    return d->Label();
  }

  // The volume label entry of a search in `dir` on `drive`; none when the
  // drive has no label or its label cannot be read: the search then lists
  // no label entry.
  std::optional<DirEntry> LabelEntry(char drive, const DriveNode& dir) const {
    if (!drive) return std::nullopt;
    Result<std::string> label = Label(drive);
    if (!label || label->empty()) return std::nullopt;
    DirEntry e;
    e.name = LabelEntryName(*label);
    e.attr = kAttrVolume;
    SetDosTime(e, dir.time);
    return e;
  }

  // A label entry as DOSBox gives it: no date, no time.
  static DirEntry DosboxLabelEntry(const std::string& name) {
    DirEntry e;
    e.name = name;
    e.attr = kAttrVolume;
    e.month = e.day = 0;
    return e;
  }

  // A search on a drive DOSBox mounts, as DOSBox searches: the path read by
  // its rules, its listing order kept, its label entries. Nothing for a
  // search on any other drive.
  std::optional<Result<std::vector<DirEntry>>> FindDosbox(const std::string& pattern, int attrMask) const {
    std::string rest = pattern;
    char drive = map.CurrentDrive();
    if (pattern[0] == '/') return std::nullopt;
    if (pattern.size() >= 2 && pattern[1] == ':') {
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
      rest = pattern.substr(2);
    }
    if (drive < 'A' || drive > 'Z' || !map.Root(drive) || map.Source(drive) == DriveSource::Variable) return std::nullopt;
    int error = 0;
    const Drive* d = DriveFor(drive, error);
    if (!d) return Failure(error);
    if (d->View() == DosView::Dos) return std::nullopt;
    // A pattern ending in a backslash finds nothing, but "X:\" finds the label.
    if (pattern.back() == '\\' && !(pattern.size() > 2 && pattern[pattern.size() - 2] == ':' && attrMask == kAttrVolume))
      return Failure(kDosNoMoreFiles);
    Parsed p = Parse(pattern);
    if (p.error) return Failure(p.error);
    std::string name;
    if (!p.comps.empty()) {
      name = p.comps.back();
      p.comps.pop_back();
    }
    DriveNode dir = d->Resolve(p.comps);
    if (dir.error) return Failure(dir.error);
    if (!dir.exists || !dir.isDir) return Failure(kDosPathNotFound);
    std::string label;  // read only when asked for: on an image it opens the image again
    if (attrMask & kAttrVolume) {
      Result<std::string> read = d->Label();
      if (!read) return Failure(read.error().code);
      label = std::move(*read);
    }
    std::vector<DirEntry> out;
    if (d->View() == DosView::DosboxCdDirectory) {
      if (attrMask == kAttrVolume) return std::vector<DirEntry>{DosboxLabelEntry(label)};  // even an empty one
    } else if (attrMask == kAttrVolume) {
      if (label.empty()) return Failure(kDosNoMoreFiles);
      return std::vector<DirEntry>{DosboxLabelEntry(label)};
    } else if ((attrMask & kAttrVolume) && dir.isRoot && DosboxWildMatch(label, name)) {
      out.push_back(DosboxLabelEntry(label));
    }
    Result<std::vector<DirEntry>> listed = d->List(dir, name);
    if (!listed) return listed;
    for (const DirEntry& e : *listed)
      if ((e.attr & kSpecialAttrs & ~attrMask) == 0) out.push_back(e);
    if (out.empty()) return Failure(kDosNoMoreFiles);
    return out;
  }
};

DosFs::DosFs(std::function<std::optional<std::string>(const std::string&)> env, std::string cwd)
    : impl_(std::make_unique<Impl>(env, cwd)) {}

DosFs::~DosFs() = default;

std::optional<std::string> DosFs::HostPath(const std::string& path) const {
  Impl::Where w = impl_->Resolve(path);
  if ((w.on && !w.on->HostFiles()) || (w.node.host.empty() && w.node.error)) return std::nullopt;
  return w.node.host;
}

std::optional<std::string> DosFs::DosPath(const std::string& hostPath) const {
  auto at = impl_->map.Locate(JoinHost(HostComponents(hostPath, impl_->cwd)));
  if (!at) return std::nullopt;
  std::string s = std::string(1, at->drive) + ":";
  if (at->rest.empty()) return s + "\\";
  int error = 0;
  const Drive* d = impl_->DriveFor(at->drive, error);
  std::optional<std::vector<std::string>> names = d ? d->DosNames(at->rest) : std::nullopt;
  if (!names) return std::nullopt;
  for (const auto& c : *names) s += "\\" + c;
  return s;
}

std::optional<std::string> DosFs::DriveRoot(char letter) const { return impl_->map.Root(letter); }

Status DosFs::DrivesRead() const { return impl_->map.DrivesRead(); }

bool DosFs::WorkingDirMapped() const { return impl_->map.WorkingDirMapped(); }

const std::string& DosFs::WorkingDir() const { return impl_->cwd; }

char DosFs::CurrentDrive() const { return impl_->map.CurrentDrive(); }

std::string DosFs::CurrentDir() const {
  std::string s;
  int error = 0;
  const Drive* d = impl_->map.WorkingDirMapped() ? impl_->DriveFor(impl_->map.CurrentDrive(), error) : nullptr;
  std::vector<std::string> comps = d ? impl_->CurrentDosComponents(*d) : std::vector<std::string>();
  for (const auto& c : comps) s += "\\" + c;
  return s.empty() ? "\\" : s;
}

const std::vector<DriveNote>& DosFs::DriveNotes() const { return impl_->map.Notes(); }

const std::string& DosFs::EmulatorConfig() const { return impl_->map.EmulatorConfig(); }

bool DosFs::EmulatorDrive(char letter) const {
  return impl_->map.Root(letter) && impl_->map.Source(letter) != DriveSource::Variable;
}

bool DosFs::Exists(const std::string& path) const {
  if (path.empty()) return false;
  Impl::Where w = impl_->Resolve(path);
  return !w.node.error && w.node.exists;
}

std::string DosFs::NonRegularKind(const std::string& path) const {
  if (path.empty()) return {};
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  if (n.error || !n.exists) return {};
  if (n.isDir) return "a directory";
  if (!w.on || !w.on->HostFiles()) return {};
  struct stat st;
  if (::stat(n.host.c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return {};
}

Result<std::unique_ptr<DosFile>> DosFs::Open(const std::string& path, OpenMode mode) {
  if (path.empty()) return Failure(kDosFileNotFound);
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  if (n.error) return Failure(n.error);
  if (n.isDir) return Failure(kDosAccessDenied);
  if (mode == OpenMode::Read && !n.exists) return Failure(kDosFileNotFound);
  if (mode != OpenMode::Read && !w.on->Writable()) return Failure(kDosAccessDenied);
  auto file = w.on->Open(n, mode);
  if (!file || mode != OpenMode::Read || !faultHook) return file;
  return std::unique_ptr<DosFile>(std::make_unique<HookedReading>(std::move(*file), faultHook, n.host));
}

Status DosFs::Delete(const std::string& path) {
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  if (path.empty()) return Failure(kDosFileNotFound);
  if (n.error) return Failure(n.error);
  if (!n.exists) return Failure(kDosFileNotFound);
  if (!w.on->Writable() || n.isDir) return Failure(kDosAccessDenied);
  if (::unlink(n.host.c_str()) != 0) return Failure(ErrnoToDos(errno));
  return {};
}

Status DosFs::Rename(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return Failure(kDosFileNotFound);
  Impl::Where wa = impl_->Resolve(from);
  Impl::Where wb = impl_->Resolve(to);
  const DriveNode& a = wa.node;
  const DriveNode& b = wb.node;
  if (a.error) return Failure(a.error);
  if (!a.exists || a.isRoot) return Failure(kDosFileNotFound);
  if (b.error) return Failure(b.error);
  if (!wa.on->Writable() || !wb.on->Writable()) return Failure(kDosAccessDenied);
  if (wa.drive != wb.drive && wa.drive && wb.drive) return Failure(kDosNotSameDevice);
  std::string target = b.host;
  if (b.exists) {
    struct stat sa, sb;
    bool same = ::stat(a.host.c_str(), &sa) == 0 && ::stat(b.host.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
                sa.st_ino == sb.st_ino;
    if (!same) return Failure(kDosAccessDenied);
    // Only the case changes: take the new name as given.
    target = JoinHostName(b.dir, BaseName(to));
  }
  if (::renameat2(AT_FDCWD, a.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EINVAL || errno == ENOSYS) {
      if (::rename(a.host.c_str(), target.c_str()) == 0) return {};
    } else if (errno == EEXIST && b.exists) {
      // A change of case on a file system that ignores case.
      if (::rename(a.host.c_str(), target.c_str()) == 0) return {};
    }
    return Failure(errno == EXDEV ? kDosNotSameDevice : ErrnoToDos(errno));
  }
  return {};
}

Result<std::vector<DirEntry>> DosFs::FindAll(const std::string& pattern, int attrMask) const {
  if (pattern.empty()) return Failure(kDosFileNotFound);
  if (auto dosbox = impl_->FindDosbox(pattern, attrMask)) return std::move(*dosbox);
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
  if (w.node.error) return Failure(w.node.error);
  if (!w.node.exists || !w.node.isDir) return Failure(kDosPathNotFound);

  // The drive whose label applies: a host path names one by its root.
  char drive = w.drive;
  if (!drive) {
    if (auto at = impl_->map.Locate(w.node.host); at && at->rest.empty()) drive = at->drive;
  }
  if (attrMask == kAttrVolume) {
    std::optional<DirEntry> label = impl_->LabelEntry(drive, w.node);
    if (!label) return Failure(kDosNoMoreFiles);
    return std::vector<DirEntry>{*label};
  }
  if (namePart.empty()) return Failure(kDosFileNotFound);

  Result<std::vector<DirEntry>> listed = w.on->List(w.node, namePart);
  if (!listed) return listed;
  std::vector<DirEntry>& out = *listed;
  FilterAndSort(out, attrMask);
  if ((attrMask & kAttrVolume) && w.node.isRoot) {
    std::optional<DirEntry> label = impl_->LabelEntry(drive, w.node);
    if (label && DosWildMatch(namePart, label->name)) out.insert(out.begin(), *label);
  }
  if (out.empty()) return Failure(kDosNoMoreFiles);
  return listed;
}

Result<std::string> DosFs::FileToWrite(const std::string& path) const {
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  struct stat lst;
  if (!n.exists || ::lstat(n.host.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return n.host;
  // A link planted in a writable directory must not make root write a file
  // elsewhere: only a link that could not redirect its owner's own writes
  // (ours, root's, or one to a file its owner owns) is followed.
  struct stat st;
  if (::stat(n.host.c_str(), &st) != 0) return Failure(ErrnoToDos(errno), "the link cannot be followed");
  if (lst.st_uid != ::geteuid() && lst.st_uid != 0 && lst.st_uid != st.st_uid)
    return Failure(kDosAccessDenied, "it is another user's link to a file that user does not own");
  char* real = ::realpath(n.host.c_str(), nullptr);
  if (!real) return Failure(ErrnoToDos(errno), "the link cannot be followed");
  std::string r = real;
  std::free(real);
  return r;
}

Result<Replaced> DosFs::SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                                    const std::string& backupName, const ReplaceOptions& options) {
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  std::string shown = BaseName(path);
  auto fail = [&](int code, const std::string& why) {
    return Failure(code, shown + " not saved: " + why + (w.node.exists ? "; the old file is unchanged" : ""));
  };
  if (path.empty()) return fail(kDosFileNotFound, "no file name");
  if (n.error == kDosNotReady) return fail(kDosNotReady, "the drive is not ready");
  if (n.error) return fail(n.error, "the directory does not exist");
  if (!w.on->Writable()) return fail(kDosWriteProtect, "the disk is read-only");
  if (n.isDir) return fail(kDosAccessDenied, "it is a directory");
  std::string dir = n.dir, name = n.name;
  if (options.followLink) {
    Result<std::string> real = FileToWrite(path);
    if (!real) return fail(real.error().code, real.error().reason);
    if (*real != n.host) {
      size_t slash = real->find_last_of('/');
      dir = slash == 0 ? "/" : real->substr(0, slash);
      name = real->substr(slash + 1);
    }
  }
  auto inDir = [&](const std::string& given) -> std::string {
    if (given.empty()) return given;
    std::string b = BaseName(given);
    auto found = LookupHost(dir, b);
    return found ? *found : b;
  };
  std::vector<std::string> keep;
  if (!options.keepPrefix.empty()) {
    std::vector<std::string> candidates;
    for (int k = 1; k <= 99; ++k) candidates.push_back(options.keepPrefix + (k < 10 ? "0" : "") + std::to_string(k));
    keep = MissingHostNames(dir, candidates);
  }
  if (!options.keepPrefix.empty() && keep.empty())
    return fail(kDosAccessDenied, "no free name to keep the old file as (" + options.keepPrefix + "01 to " +
                                      options.keepPrefix + "99 are all taken)");
  return SafeReplaceFile(dir, name, inDir(tmpName), inDir(backupName), contents, keep, faultHook);
}

Result<std::string> DosFs::VolumeLabel(char drive) const {
  if (drive == 0 || drive == '@') drive = impl_->map.CurrentDrive();
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (drive < 'A' || drive > 'Z') return Failure(kDosPathNotFound);
  Result<std::string> label = impl_->Label(drive);
  // DOSBox keeps a label as its search shows it, the dot after eight characters in it.
  if (label && impl_->map.Source(drive) != DriveSource::Variable) return LabelOfEntryName(*label);
  return label;
}

}  // namespace tarn
