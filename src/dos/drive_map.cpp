/*
 * Builds the table of DOS drive letters once, in the constructor, from the environment and an
 * optional DOSBox configuration, and answers lookups from it. Host paths are handled as lists of
 * components, so folding, joining and prefix tests work on whole names. The table holds only what
 * was configured; whether a drive is a directory, an image or gone is asked of the file system at
 * each call. The working directory is placed on a drive last, since that search reads the finished
 * table.
 */
#include "dos/drive_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "dos/dosbox_conf.h"

namespace tarn {

// A relative path starts from the components of `cwd`, which is itself read from "/", so the
// recursion ends. With `cwd` "/a/x", "../b" starts as a, x, loses x and gives a, b.
std::vector<std::string> HostComponents(const std::string& path, const std::string& cwd) {
  std::vector<std::string> out;
  if (path.empty() || path[0] != '/') out = HostComponents(cwd.empty() ? "/" : cwd);
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string c = path.substr(i, j - i);
    if (c == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!c.empty() && c != ".") {
      out.push_back(c);
    }
    i = j + 1;
  }
  return out;
}

std::string JoinHost(const std::vector<std::string>& comps) {
  if (comps.empty()) return "/";
  std::string s;
  for (const auto& c : comps) {
    s += '/';
    s += c;
  }
  return s;
}

DriveMap::DriveMap(const std::function<std::optional<std::string>(const std::string&)>& env,
                   const std::string& cwd) {
  auto get = [&env](const std::string& name) { return env ? env(name) : std::nullopt; };
  auto conf = get("TARNVIK_DRIVES");
  const bool emulator = conf && !conf->empty();
  if (emulator) {
    auto read = ReadDosboxConfig(*conf, cwd, get("HOME").value_or("/"));
    if (!read) drivesRead_ = read.error();
    const EmulatorDrives emu = read ? *read : EmulatorDrives{};
    config_ = emu.file;
    for (const EmulatorMount& m : emu.mounts) {
      DriveSource source = m.kind == MountKind::CdDirectory ? DriveSource::DosboxCd
                           : m.kind == MountKind::CdImage   ? DriveSource::DosboxImage
                           : m.kind == MountKind::Unusable  ? DriveSource::DosboxUnusable
                                                            : DriveSource::DosboxDisk;
      drives_[m.letter - 'A'] = {m.hostPath, source, m.label};
      if (m.kind == MountKind::Unusable)
        notes_.push_back({emu.file, m.line, std::string(1, m.letter) + ": is " + m.why + "; TARNSET leaves it alone"});
    }
    for (const MountNote& n : emu.notes) notes_.push_back({emu.file, n.line, n.text});
    // Notes on unusable mounts were added first, so sorting puts both kinds in line order; being
    // stable, it keeps that first note ahead on a shared line.
    std::stable_sort(notes_.begin(), notes_.end(), [](const DriveNote& a, const DriveNote& b) { return a.line < b.line; });
  }
  for (int i = 0; i < kDriveLetters; ++i) {
    std::string name = "TARNVIK_DRIVE_";
    name += static_cast<char>('A' + i);
    std::optional<std::string> v = get(name);
    // Running after the mounts lets a variable replace the whole entry, its source and label
    // included. An empty value counts as unset.
    if (v && !v->empty()) drives_[i] = {JoinHost(HostComponents(*v, cwd)), DriveSource::Variable, {}};
  }
  // The emulator's drives are all the doors have: no stand-in C: beside them.
  if (!emulator && drives_['C' - 'A'].root.empty()) drives_['C' - 'A'].root.push_back('/');  // assigning "/" trips a false -Wrestrict in g++ 12
  if (auto here = Locate(JoinHost(HostComponents(cwd)))) {
    current_ = here->drive;
    currentRest_ = here->rest;
    mapped_ = true;
  }
}

const DriveMap::Mapped* DriveMap::At(char letter) const {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z' || drives_[letter - 'A'].root.empty()) return nullptr;
  return &drives_[letter - 'A'];
}

std::optional<std::string> DriveMap::Root(char letter) const {
  const Mapped* m = At(letter);
  if (!m) return std::nullopt;
  return m->root;
}

DriveSource DriveMap::Source(char letter) const {
  const Mapped* m = At(letter);
  return m ? m->source : DriveSource::Variable;
}

std::string DriveMap::EmulatorLabel(char letter) const {
  const Mapped* m = At(letter);
  return m ? m->label : std::string();
}

// An unusable mount is reported before the host path is looked at, so it stays unusable even if
// that path exists.
DriveKind DriveMap::Kind(char letter) const {
  auto root = Root(letter);
  if (!root) return DriveKind::Unmapped;
  const DriveSource source = Source(letter);
  if (source == DriveSource::DosboxUnusable) return DriveKind::Unusable;
  struct stat st;
  if (::stat(root->c_str(), &st) != 0) return DriveKind::Gone;
  if (S_ISDIR(st.st_mode)) return DriveKind::Directory;
  // A directory DOSBox mounted that is now a file is as gone as a missing one.
  if (source == DriveSource::DosboxDisk || source == DriveSource::DosboxCd) return DriveKind::Gone;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return DriveKind::Image;
  return DriveKind::Gone;
}

namespace {

// Components of a path with symbolic links resolved, as far as it exists.
std::vector<std::string> Canonical(const std::string& path) {
  // Resolves links in the part that exists and keeps the rest, so a file not yet created can be
  // located too. On an error the path is only folded lexically.
  std::error_code ec;
  auto c = std::filesystem::weakly_canonical(path, ec);
  if (ec) return HostComponents(path);
  return HostComponents(c.string());
}

bool IsPrefix(const std::vector<std::string>& root, const std::vector<std::string>& path) {
  if (root.size() > path.size()) return false;
  for (size_t i = 0; i < root.size(); ++i)
    if (root[i] != path[i]) return false;
  return true;
}

}  // namespace

std::optional<DriveMap::Located> DriveMap::Locate(const std::string& hostPath) const {
  std::vector<std::string> lexical = HostComponents(hostPath);
  std::vector<std::string> canonical = Canonical(JoinHost(lexical));
  std::optional<Located> best;
  size_t bestLen = 0;
  for (int i = 0; i < kDriveLetters; ++i) {
    if (drives_[i].root.empty()) continue;
    char letter = static_cast<char>('A' + i);
    if (Kind(letter) != DriveKind::Directory) continue;
    std::vector<std::string> forms[2] = {HostComponents(drives_[i].root), Canonical(drives_[i].root)};
    const std::vector<std::string>* paths[2] = {&lexical, &canonical};
    for (int f = 0; f < 2; ++f) {
      const auto& root = forms[f];
      const auto& path = *paths[f];
      if (!IsPrefix(root, path)) continue;
      // On equal length the earlier find stays: the lower letter, and the lexical form before the
      // canonical one. With C: at "/" and D: at "/dos", "/dos/x" first matches C: with length 1,
      // then D: with 2, leaving x.
      if (best && root.size() + 1 <= bestLen) continue;
      best = Located{letter, std::vector<std::string>(path.begin() + static_cast<long>(root.size()), path.end())};
      bestLen = root.size() + 1;
    }
  }
  return best;
}

}  // namespace tarn
