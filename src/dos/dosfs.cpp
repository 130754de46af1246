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
#include "dos/dos_names.h"
#include "dos/drive.h"
#include "dos/dosbox_drive.h"
#include "dos/dosbox_names.h"
#include "dos/drive_map.h"
#include "dos/host_drive.h"
#include "dos/iso_drive.h"
#include "dos/iso_image.h"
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
    DriveKind kind = map.Kind(letter);
    DriveSource source = map.Source(letter);
    // A directory DOSBox mounted that is now a file is as gone as a missing one.
    bool dosboxDir = source == DriveSource::DosboxDisk || source == DriveSource::DosboxCd;
    if (dosboxDir && kind == DriveKind::Image) kind = DriveKind::Gone;
    error = kind == DriveKind::Unmapped ? kDosPathNotFound : kind == DriveKind::Directory || kind == DriveKind::Image
                                                                 ? kDosOk
                                                                 : kDosNotReady;
    if (error) return nullptr;
    Slot& s = slots[letter - 'A'];
    if (!s.drive || s.kind != kind) {
      s.kind = kind;
      const std::string root = *map.Root(letter);
      if (kind == DriveKind::Image) s.drive = std::make_unique<IsoDrive>(root, source == DriveSource::DosboxImage);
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
  int Label(char drive, std::string& label) const {
    label.clear();
    int error = 0;
    const Drive* d = DriveFor(drive, error);
    return d ? d->Label(label) : error;
  }

  // A label entry as DOSBox gives it: no date, no time.
  static DirEntry DosboxLabelEntry(const std::string& name) {
    DirEntry e;
    e.name = name;
    e.attr = kAttrVolume;
    e.month = e.day = 0;
    return e;
  }

  // The volume label entry of a search in `dir` on `drive`; false when the
  // drive has no label.
  bool LabelEntry(char drive, const DriveNode& dir, DirEntry& e) const {
    std::string label;
    if (!drive || Label(drive, label) != kDosOk || label.empty()) return false;
    e = DirEntry{};
    e.name = LabelEntryName(label);
    e.attr = kAttrVolume;
    SetDosTime(e, dir.time);
    return true;
  }

  // A search on a drive DOSBox mounts, as DOSBox searches: the path read by
  // its rules, its listing order kept, its label entries. -1 for a search
  // on any other drive.
  int FindDosbox(const std::string& pattern, int attrMask, std::vector<DirEntry>& out) const {
    std::string rest = pattern;
    char drive = map.CurrentDrive();
    if (pattern[0] == '/') return -1;
    if (pattern.size() >= 2 && pattern[1] == ':') {
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
      rest = pattern.substr(2);
    }
    if (drive < 'A' || drive > 'Z' || !map.Root(drive)) return -1;
    int error = 0;
    const Drive* d = DriveFor(drive, error);
    if (!d) return map.Source(drive) == DriveSource::Variable ? -1 : error;
    if (d->View() == DosView::Dos) return -1;
    // A pattern ending in a backslash finds nothing, but "X:\" finds the label.
    if (pattern.back() == '\\' && !(pattern.size() > 2 && pattern[pattern.size() - 2] == ':' && attrMask == kAttrVolume))
      return kDosNoMoreFiles;
    Parsed p = Parse(pattern);
    if (p.error) return p.error;
    std::string name;
    if (!p.comps.empty()) {
      name = p.comps.back();
      p.comps.pop_back();
    }
    DriveNode dir = d->Resolve(p.comps);
    if (dir.error) return dir.error;
    if (!dir.exists || !dir.isDir) return kDosPathNotFound;
    std::string label;
    d->Label(label);
    if (d->View() == DosView::DosboxCdDirectory) {
      if (attrMask == kAttrVolume) {  // a CD answers with its label, even an empty one
        out.push_back(DosboxLabelEntry(label));
        return kDosOk;
      }
    } else if (attrMask == kAttrVolume) {
      if (label.empty()) return kDosNoMoreFiles;
      out.push_back(DosboxLabelEntry(label));
      return kDosOk;
    } else if ((attrMask & kAttrVolume) && dir.isRoot && DosboxWildMatch(label, name)) {
      out.push_back(DosboxLabelEntry(label));
    }
    std::vector<DirEntry> listed;
    if (int err = d->List(dir, name, listed)) {
      out.clear();
      return err;
    }
    for (const DirEntry& e : listed)
      if ((e.attr & kSpecialAttrs & ~attrMask) == 0) out.push_back(e);
    return out.empty() ? kDosNoMoreFiles : kDosOk;
  }
};

DosFs::DosFs(std::function<std::optional<std::string>(const std::string&)> env, std::string cwd)
    : impl_(std::make_unique<Impl>(env, cwd)) {
  QuietCdio();
}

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

const std::string& DosFs::DriveProblem() const { return impl_->map.Problem(); }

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

bool DosFs::EmulatorDrive(char letter) const { return impl_->map.Root(letter) && impl_->map.Source(letter) != DriveSource::Variable; }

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

std::unique_ptr<DosFile> DosFs::Open(const std::string& path, OpenMode mode, int* error) {
  int dummy;
  int& err = error ? *error : dummy;
  err = kDosOk;
  if (path.empty()) {
    err = kDosFileNotFound;
    return nullptr;
  }
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  if (n.error) err = n.error;
  else if (n.isDir) err = kDosAccessDenied;
  else if (mode == OpenMode::Read && !n.exists) err = kDosFileNotFound;
  else if (mode != OpenMode::Read && !w.on->Writable()) err = kDosAccessDenied;
  if (err) return nullptr;
  return w.on->Open(n, mode, &err);
}

bool DosFs::Delete(const std::string& path, int* error) {
  int dummy;
  int& err = error ? *error : dummy;
  err = kDosOk;
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  if (path.empty()) err = kDosFileNotFound;
  else if (n.error) err = n.error;
  else if (!n.exists) err = kDosFileNotFound;
  else if (!w.on->Writable() || n.isDir) err = kDosAccessDenied;
  else if (::unlink(n.host.c_str()) != 0) err = ErrnoToDos(errno);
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
  Impl::Where wa = impl_->Resolve(from);
  Impl::Where wb = impl_->Resolve(to);
  const DriveNode& a = wa.node;
  const DriveNode& b = wb.node;
  if (a.error) err = a.error;
  else if (!a.exists || a.isRoot) err = kDosFileNotFound;
  else if (b.error) err = b.error;
  else if (!wa.on->Writable() || !wb.on->Writable()) err = kDosAccessDenied;
  else if (wa.drive != wb.drive && wa.drive && wb.drive) err = kDosNotSameDevice;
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
    target = JoinHostName(b.dir, BaseName(to));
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
  if (int err = impl_->FindDosbox(pattern, attrMask, out); err >= 0) return err;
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
  if (w.node.error) return w.node.error;
  if (!w.node.exists || !w.node.isDir) return kDosPathNotFound;

  // The drive whose label applies: a host path names one by its root.
  char drive = w.drive;
  if (!drive) {
    if (auto at = impl_->map.Locate(w.node.host); at && at->rest.empty()) drive = at->drive;
  }
  if (attrMask == kAttrVolume) {
    DirEntry e;
    if (!impl_->LabelEntry(drive, w.node, e)) return kDosNoMoreFiles;
    out.push_back(e);
    return kDosOk;
  }
  if (namePart.empty()) return kDosFileNotFound;

  if (int err = w.on->List(w.node, namePart, out)) {
    out.clear();
    return err;
  }
  FilterAndSort(out, attrMask);
  if ((attrMask & kAttrVolume) && w.node.isRoot) {
    DirEntry e;
    if (impl_->LabelEntry(drive, w.node, e) && DosWildMatch(namePart, e.name)) out.insert(out.begin(), e);
  }
  return out.empty() ? kDosNoMoreFiles : kDosOk;
}

bool DosFs::SafeReplace(const std::string& path, const std::string& contents, const std::string& tmpName,
                        const std::string& backupName, std::string* message) {
  Impl::Where w = impl_->Resolve(path);
  const DriveNode& n = w.node;
  std::string shown = BaseName(path);
  auto fail = [&](const std::string& why) {
    if (message) *message = shown + " not saved: " + why + (w.node.exists ? "; the old file is unchanged" : "");
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (n.error == kDosNotReady) return fail("the drive is not ready");
  if (n.error) return fail("the directory does not exist");
  if (!w.on->Writable()) return fail("the disk is read-only");
  if (n.isDir) return fail("it is a directory");
  std::string dir = n.dir, name = n.name;
  // A symbolic link: replace the file it names, where it lies.
  struct stat lst;
  if (n.exists && ::lstat(n.host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(n.host.c_str(), nullptr);
    if (!real) return fail("the link cannot be followed");
    std::string r = real;
    std::free(real);
    size_t slash = r.find_last_of('/');
    dir = slash == 0 ? "/" : r.substr(0, slash);
    name = r.substr(slash + 1);
  }
  auto inDir = [&](const std::string& given) -> std::string {
    if (given.empty()) return given;
    std::string b = BaseName(given);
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
  int err = impl_->Label(drive, label);
  // DOSBox keeps a label as its search shows it, the dot after eight characters in it.
  if (err == kDosOk && impl_->map.Source(drive) != DriveSource::Variable) label = LabelOfEntryName(label);
  return err;
}

}  // namespace tarn
