/*
 * Works out which drives a DOSBox configuration leaves mounted by replaying its [autoexec] lines,
 * without running any of them. ReadDosboxConfig loads and checks the file, ParseDosboxConfig picks
 * the lines, and a Reader takes them one by one in file order. The Reader carries the environment,
 * the drives and the row of CD letters from line to line, so an earlier line decides whether a
 * later mount is taken. Questions about host files go through a MountProbe, which callers may
 * replace. A refused command becomes a note and does not stop the reading; ReadDosboxConfig fails
 * if no readable drive remains.
 */
#include "dos/dosbox_conf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "base/unique_fd.h"
#include "dos/disc_kinds.h"
#include "dos/dos_names.h"
#include "dos/dosbox_drive.h"
#include "dos/dosbox_names.h"
#include "dos/drive_map.h"
#include "dos/host_drive.h"

namespace tarn {

namespace {

constexpr size_t kMaxCdDrives = 7;  // MSCDEX's eight places, one of them never given

// The result is a view into `s`, so the text behind it must outlive it. A string made of `set`
// characters alone gives an empty view.
std::string_view TrimSet(std::string_view s, const char* set) {
  size_t a = s.find_first_not_of(set);
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(set);
  return s.substr(a, b - a + 1);
}

// The sections DOSBox 0.74 knows; a heading of any other name leaves the
// lines that follow in the section before it.
bool KnownSection(std::string_view name) {
  static const char* const kSections[] = {"sdl",      "dosbox", "render",   "cpu",    "mixer",
                                          "midi",     "sblaster", "gus",    "speaker", "joystick",
                                          "serial",   "dos",    "ipx",      "autoexec"};
  for (const char* s : kSections)
    if (EqualsNoCase(name, s)) return true;
  return false;
}

// The words of a program's command tail as DOSBox splits them: blanks only
// (a tab is part of a word), a double quote opening a word groups to the
// next one.
std::vector<std::string> TailWords(std::string_view tail) {
  // A quote groups only at the start of a word: `c "/my cds"` gives `c` and `/my cds`, but `a"b
  // c"` gives `a"b` and `c"`. An empty pair of quotes gives an empty word, which callers must
  // expect.
  std::vector<std::string> out;
  std::string cur;
  bool inWord = false, inQuote = false;
  for (char c : tail) {
    if (inQuote) {
      if (c != '"') {
        cur += c;
      } else {
        inQuote = false;
        out.push_back(cur);
        cur.clear();
      }
    } else if (inWord) {
      if (c != ' ') {
        cur += c;
      } else {
        inWord = false;
        out.push_back(cur);
        cur.clear();
      }
    } else if (c == '"') {
      inQuote = true;
    } else if (c != ' ') {
      cur += c;
      inWord = true;
    }
  }
  // A quote left open takes the rest of the line as its word.
  if (inWord || inQuote) out.push_back(cur);
  return out;
}

// DOSBox's command line object: options found by name in any case, a
// value being the word after it.
struct Args {
  std::vector<std::string> words;

  // The value after `name`; removed with it when `remove`.
  std::optional<std::string> Value(const char* name, bool remove) {
    // The value is whatever word follows, even one that looks like an option. Callers remove
    // options with their values before using At, so that At counts only the words that are left.
    for (size_t i = 0; i < words.size(); ++i) {
      if (!EqualsNoCase(words[i], name)) continue;
      // The option word itself stays in the list here and counts as an ordinary word for At.
      if (i + 1 == words.size()) return std::nullopt;  // no value: as if absent
      std::string v = words[i + 1];
      if (remove) words.erase(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i) + 2);
      return v;
    }
    return std::nullopt;
  }
  // The n-th word left (1 first).
  std::optional<std::string> At(size_t n) const {
    if (n < 1 || n > words.size()) return std::nullopt;
    return words[n - 1];
  }
};

// "c" or "c:" as DOSBox takes a drive letter; 0 for anything else.
char DriveLetter(const std::string& arg) {
  if (arg.empty() || arg.size() > 2 || (arg.size() == 2 && arg[1] != ':')) return 0;
  char l = UpperAscii(arg.substr(0, 1))[0];
  return l >= 'A' && l <= 'Z' ? l : 0;
}

std::string Normalised(const std::string& path, const std::string& cwd) { return JoinHost(HostComponents(path, cwd)); }

// Replays shell lines for their effect on drives. Call Line in file order until it returns false,
// then Result once. The probe is held by reference and must outlive the reader.
class Reader {
 public:
  Reader(const std::string& cwd, const std::string& home, const MountProbe& probe)
      : cwd_(cwd), home_(home), probe_(probe) {
    // What the shell starts with, so %PATH% expands before any SET. Names are stored in upper case
    // because Expand looks them up that way.
    env_["PATH"] = "Z:\\";
    env_["COMSPEC"] = "Z:\\COMMAND.COM";
  }

  // One line of the [autoexec] section; false once the shell has left it.
  bool Line(std::string raw, int lineNo) {
    line_ = lineNo;
    // The cast matters: where char is signed, bytes from 128 up are negative and would be dropped
    // as control characters.
    std::string kept;
    for (char c : raw)  // the batch reader's filter
      if (static_cast<unsigned char>(c) > 31 || c == 0x1b || c == '\t' || c == 8) kept += c;
    if (kept.empty() || kept[0] == ':') return true;
    // Expansion comes before the command is split, so a variable may supply the command name, its
    // arguments or even a redirection. A label was ruled out above on the unexpanded text.
    std::string line = Expand(kept);
    if (!line.empty() && line[0] == '@') line[0] = ' ';
    line = std::string(TrimSet(line, " \t\n\v\f\r"));
    line = WithoutRedirection(line);
    // Trimmed again because a leading redirection leaves a blank: ">nul mount c /g" is now " mount
    // c /g".
    line = std::string(TrimSet(line, " \t\n\v\f\r"));
    // The command's name ends at a blank, a tab, "/" or "=".
    size_t end = line.find_first_of(" \t/=");
    std::string name = UpperAscii(line.substr(0, end));
    std::string tail = end == std::string::npos ? std::string() : line.substr(end);
    if (name.empty()) return true;
    // EXIT and SET are tested before the Z: prefix and .COM are taken off, so they count only as
    // bare words, while "Z:\MOUNT.COM" below is reduced to "MOUNT".
    if (name == "EXIT") return false;
    if (name == "SET") {
      Set(tail);
      return true;
    }
    if (name.size() >= 2 && name[0] == 'Z' && name[1] == ':') name.erase(0, name.size() > 2 && name[2] == '\\' ? 3 : 2);
    // The size test keeps a bare ".COM" from turning into an empty name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".COM") == 0) name.resize(name.size() - 4);
    // Any other command, such as ECHO, changes no drive here and is passed over.
    if (name == "MOUNT") Mount(TailWords(tail));
    else if (name == "IMGMOUNT") ImgMount(TailWords(tail));
    return true;
  }

  // The map is ordered by letter, so the mounts are sorted back into the order of their lines. The
  // notes are moved out, so a second call would return none.
  EmulatorDrives Result() {
    EmulatorDrives out;
    for (auto& m : drives_) out.mounts.push_back(m.second);
    std::sort(out.mounts.begin(), out.mounts.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    out.notes = std::move(notes_);
    return out;
  }

 private:
  // %NAME% from the shell's environment, %% a percent sign; the batch file
  // has no arguments, so %1 to %9 are nothing.
  std::string Expand(const std::string& s) const {
    // With D set to /g, "%D%/cd" gives "/g/cd", "100%%" gives "100%", and an unknown name gives
    // nothing. An inserted value is not scanned again for percent signs.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '%') {
        out += s[i];
        continue;
      }
      if (i + 1 < s.size() && s[i + 1] == '%') {
        out += '%';
        ++i;
      } else if (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
        ++i;
      } else {
        size_t close = s.find('%', i + 1);
        if (close == std::string::npos) continue;  // a lone % is dropped
        auto it = env_.find(UpperAscii(s.substr(i + 1, close - i - 1)));
        if (it != env_.end()) out += it->second;
        // Resumes behind the closing percent sign; otherwise it would be taken as the start of
        // another name.
        i = close;
      }
    }
    return out;
  }

  // The value runs from the first "=", so "A=B=C" sets A to "B=C", and "A=" stores an empty value.
  // Without "=" or without a name before it, nothing changes. Line has already expanded the tail,
  // so variables hold finished text.
  void Set(const std::string& tail) {
    std::string t(TrimSet(tail, " \t"));
    size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0) return;
    env_[UpperAscii(t.substr(0, eq))] = t.substr(eq + 1);
  }

  // The line without its redirections; a pipe ends it.
  static std::string WithoutRedirection(const std::string& s) {
    // Inside double quotes ">", "<" and "|" are ordinary characters, so a quoted host path may
    // contain them. The quotes are kept for TailWords to interpret.
    std::string out;
    bool quote = false;
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (quote && c != '"') {
        out += c;
        continue;
      }
      if (c == '"') quote = !quote;
      if (c == '>' || c == '<') {
        // ">>" is one operator. After it come blanks and the file name, which ends at a blank or
        // at the next operator.
        if (c == '>' && i + 1 < s.size() && s[i + 1] == '>') ++i;
        ++i;
        while (i < s.size() && s[i] == ' ') ++i;
        while (i < s.size() && s[i] != ' ' && s[i] != '<' && s[i] != '>' && s[i] != '|') ++i;
        // Steps back because the loop adds one: in "a>b|c" the "|" must still be seen, as it ends
        // the line.
        --i;
        continue;
      }
      if (c == '|') break;
      out += c;
    }
    return out;
  }

  void Note(const std::string& text) { notes_.push_back({line_, text}); }
  void Refused(const std::string& what, const std::string& why) {
    Note(what + ": DOSBox refuses it (" + why + ")");
  }

  // A host path as DOSBox's mount finds it: as written, or with "~"
  // expanded when that names nothing.
  std::string Find(const std::string& given, MountProbe::Path& kind, bool& relative) const {
    // The host resolves ".." itself, through links, before any "~" is expanded.
    auto literal = [this](const std::string& p) { return p.empty() || p[0] == '/' ? p : JoinHostName(cwd_, p); };
    // The probe sees the path with its "..", but the path returned is the normalised one. It is
    // returned even when nothing was found, so callers must check `kind` before using it.
    std::string path = given;
    kind = probe_.Kind(literal(path));
    relative = !given.empty() && given[0] != '/';
    // An existing entry really named "~" wins, since this runs only after the literal path was
    // missing. "~name" is not expanded.
    if (kind == MountProbe::Path::Missing && !given.empty() && given[0] == '~' &&
        (given.size() == 1 || given[1] == '/')) {
      path = home_ + given.substr(1);
      kind = probe_.Kind(literal(path));
      // Decided again from the expanded path: "~/cd" looked relative but is absolute when the home
      // directory is.
      relative = !path.empty() && path[0] != '/';
    }
    return Normalised(path, cwd_);
  }

  // Z is occupied from the start although it has no entry in the map.
  bool Taken(char letter) const { return letter == 'Z' || drives_.count(letter); }

  // MSCDEX keeps its CD drives on letters in a row; an image mounted on a
  // letter it already has takes that place (`replace`). A place once given
  // stays given even when the mount then fails, as in DOSBox.
  int AddCd(char letter, bool replace) {
    bool known = std::find(cds_.begin(), cds_.end(), letter) != cds_.end();
    // Must come before the limit, so that an image can reuse its place in a full row. Without
    // `replace`, a letter already in the row adjoins neither end and is refused below.
    if (known && replace) return 0;
    if (cds_.size() >= kMaxCdDrives) return 4;
    if (!cds_.empty() && letter != cds_.front() - 1 && letter != cds_.back() + 1) return 1;
    if (!cds_.empty() && letter == cds_.front() - 1) cds_.insert(cds_.begin(), letter);
    else cds_.push_back(letter);
    return 0;
  }

  // An image named by a DOS path on a mounted directory (C:\CDS\DISC.ISO).
  std::optional<std::string> DosImagePath(const std::string& given) const {
    if (given.size() < 2 || given[1] != ':') return std::nullopt;  // relative: from Z:, which holds none
    auto it = drives_.find(static_cast<char>(UpperAscii(given.substr(0, 1))[0]));
    // Only a plain directory mount can supply the image; CD drives and disk images cannot.
    if (it == drives_.end() || it->second.kind != MountKind::Directory) return std::nullopt;
    int error = 0;
    auto comps = DosboxPathComponents(given.substr(2), {}, &error);
    if (!comps) return std::nullopt;
    // What is not there stays missing: the refusal names the image as given.
    DriveNode n = DosboxDirDrive(it->second.hostPath, false, "").Resolve(*comps);
    if (!n.exists) return std::nullopt;
    return n.host;
  }

  // Only the first character of the value counts, so "d" and "d:" are the same. An empty value
  // gives a zero character, which matches no drive.
  void Unmount(const std::string& value, const std::string& what) {
    char l = static_cast<char>(UpperAscii(value.substr(0, 1))[0]);
    auto it = drives_.find(l);
    if (l == 'Z') {
      Refused(what, "Z: is DOSBox's own drive");
      return;
    }
    // A letter without a drive is ignored without a note. If it holds a CD place from a failed
    // mount, it keeps that place.
    if (it == drives_.end()) return;
    auto cd = std::find(cds_.begin(), cds_.end(), l);
    if (cd != cds_.end()) {
      // Taking a letter from the middle would leave a gap, and AddCd judges neighbours by the two
      // ends alone. A single CD drive is both first and last, so it can go.
      if (cd != cds_.begin() && cd + 1 != cds_.end()) {
        Refused(what, "only the first or last CD drive can be unmounted");
        return;
      }
      cds_.erase(cd);
    }
    drives_.erase(it);
  }

  void Mount(std::vector<std::string> words) {
    // The command is put together for the notes now, before the words are moved away and options
    // are removed.
    std::string what = "mount";
    for (const auto& w : words) what += " " + w;
    Args a{std::move(words)};
    if (a.words.empty()) return;  // the list of drives
    if (auto u = a.Value("-u", false)) return Unmount(*u, what);
    for (const auto& w : a.words)
      if (EqualsNoCase(w, "-cd") || EqualsNoCase(w, "-z")) return;  // a list of CD drives, or Z: moved
    // The type is compared as written, so "-t CDROM" is refused. The option is removed so that it
    // cannot be counted as the letter or the directory.
    std::string type = a.Value("-t", true).value_or("dir");
    if (type != "dir" && type != "cdrom" && type != "floppy")
      return Refused(what, "it knows no type " + type + "; the types are dir, cdrom and floppy, in lower case");
    // The two sizes have no effect on the result, but they must go before At counts: in "mount
    // -freesize 100 c /g" the letter would otherwise be "-freesize".
    a.Value("-freesize", true);
    a.Value("-size", true);
    auto first = a.At(1);
    char letter = first ? DriveLetter(*first) : 0;
    if (!letter) return Refused(what, "no drive letter where it expects one");
    auto given = a.At(2);
    if (!given || given->empty()) return Refused(what, "no directory");
    MountProbe::Path kind;
    bool relative = false;
    std::string path = Find(*given, kind, relative);
    if (kind == MountProbe::Path::Missing) return Refused(what, "directory " + *given + " does not exist");
    if (kind != MountProbe::Path::Directory) return Refused(what, *given + " is no directory");
    // The CD place is claimed before the letter is checked, so a CD mount on a letter in use is
    // refused below yet keeps its place in the row.
    if (type == "cdrom") {
      int e = AddCd(letter, false);
      if (e == 1) return Refused(what, "its CD drives must have letters in a row");
      if (e == 4) return Refused(what, "too many CD drives");
    }
    if (Taken(letter)) return Refused(what, std::string(1, letter) + ": is mounted already");
    EmulatorMount m;
    m.letter = letter;
    m.hostPath = path;
    // A floppy directory is handled as a plain directory; it differs only in its default label.
    m.kind = type == "cdrom" ? MountKind::CdDirectory : MountKind::Directory;
    m.relative = relative;
    m.line = line_;
    // The label is looked up only after letter and directory were counted off, so "-label X"
    // written in front of them has already been refused as a bad drive letter. A CD directory
    // without a label keeps an empty one.
    if (auto label = a.Value("-label", true)) m.label = DosboxLabel(*label, type == "cdrom");
    else if (type == "dir") m.label = DosboxLabel(std::string(1, letter) + "_DRIVE", false);
    else if (type == "floppy") m.label = DosboxLabel(std::string(1, letter) + "_FLOPPY", false);
    Relative(m, *given);
    drives_[letter] = m;
  }

  void ImgMount(std::vector<std::string> words) {
    std::string what = "imgmount";
    for (const auto& w : words) what += " " + w;
    Args a{std::move(words)};
    if (auto u = a.Value("-u", false)) return Unmount(*u, what);
    std::string type = a.Value("-t", true).value_or("hdd");
    std::string fs = a.Value("-fs", true).value_or("fat");
    // Both names mean a CD image; from here on only "iso" is used.
    if (type == "cdrom") type = "iso";
    if (type != "floppy" && type != "hdd" && type != "iso")
      return Refused(what, "it knows no image type " + type + "; the types are floppy, hdd, iso and cdrom, in lower case");
    // A CD type forces the CD file system, but "-fs iso" with another type gets there as well.
    // That is why the branches below test `fs` and not `type`.
    if (type == "iso") fs = "iso";
    // Only the presence of a size matters: it switches off the geometry check for hard disk
    // images.
    std::optional<std::string> size = a.Value("-size", true);
    if (fs == "none") return;  // a BIOS disk for booting, no DOS drive
    if (fs != "fat" && fs != "iso") return Refused(what, "it knows no file system " + fs);
    auto first = a.At(1);
    char letter = first ? DriveLetter(*first) : 0;
    if (!letter) return Refused(what, "no drive letter where it expects one");
    std::vector<std::string> paths;
    bool relative = false;
    // Every word left after the letter is an image, up to an empty word. One bad image refuses the
    // whole command, and an unknown option is treated as an image name too.
    for (size_t n = 2; auto w = a.At(n); ++n) {
      if (w->empty()) break;
      MountProbe::Path kind;
      bool rel = false;
      std::string p = Find(*w, kind, rel);
      if (kind == MountProbe::Path::Missing) {
        // The DOS path is tried only when the host has nothing under that name. The result comes
        // from a mounted directory, so it no longer counts as relative.
        if (auto dos = DosImagePath(*w)) {
          p = *dos;
          kind = probe_.Kind(p);
          rel = false;
        }
      }
      if (kind == MountProbe::Path::Missing) return Refused(what, "image " + *w + " does not exist");
      if (kind == MountProbe::Path::Directory) return Refused(what, *w + " is a directory; it takes those with mount");
      paths.push_back(p);
      relative = relative || rel;
    }
    if (paths.empty()) return Refused(what, "no image file");
    if (paths.size() > 1 && fs != "iso") return Refused(what, "several images, which it takes for CDs only");
    EmulatorMount m;
    m.letter = letter;
    m.hostPath = paths[0];  // the others are swapped in later
    m.relative = relative;
    m.line = line_;
    if (fs == "fat") {
      // The geometry is worked out from the image only for a hard disk without "-size"; a floppy
      // or a stated size skips that check.
      if (!probe_.FatImage(paths[0], type == "hdd" && !size)) return Refused(what, "it cannot use " + paths[0] + " as a disk image");
      if (Taken(letter)) return Refused(what, std::string(1, letter) + ": is mounted already");
      // The drive is recorded although it cannot be read, so that later mounts on its letter are
      // refused and the final error can name it.
      m.kind = MountKind::Unusable;
      m.why = "a " + std::string(type == "floppy" ? "floppy" : "hard") + " disk image, which TARNSET cannot read";
    } else {
      // Here the letter is checked before a CD place is claimed, the reverse of Mount, so a letter
      // in use costs no place.
      if (Taken(letter)) return Refused(what, std::string(1, letter) + ": is mounted already");
      int e = AddCd(letter, true);
      if (e == 1) return Refused(what, "its CD drives must have letters in a row");
      if (e == 4) return Refused(what, "too many CD drives");
      std::string why;
      MountProbe::Image image = MountProbe::Image::Readable;
      // Each image must pass as a CD image, but the first one alone decides whether the drive is
      // readable and why not. A refusal here comes after AddCd, so the place stays claimed and a
      // later imgmount on the letter reuses it.
      for (const std::string& p : paths) {
        std::string w;
        MountProbe::Image i = probe_.CdImage(p, &w);
        if (i == MountProbe::Image::Refused) return Refused(what, p + " is no CD image it can read");
        if (p == paths[0]) {
          image = i;
          why = w;
        }
      }
      m.kind = image == MountProbe::Image::Readable ? MountKind::CdImage : MountKind::Unusable;
      m.why = why;
    }
    Relative(m, paths[0]);
    drives_[letter] = m;
  }

  // Called once a mount has passed its checks, so a refused command gets no note about a relative
  // path.
  void Relative(const EmulatorMount& m, const std::string& given) {
    if (m.relative)
      Note(std::string(1, m.letter) + ": " + given + " is relative: DOSBox finds it from the directory it is started in, "
           "which TARNSET takes to be its own working directory (" + m.hostPath + ")");
  }

  std::string cwd_, home_;
  const MountProbe& probe_;
  // Names in upper case, values already expanded.
  std::map<std::string, std::string> env_;
  // Drives mounted at this point, by upper-case letter; an unmount removes the entry.
  std::map<char, EmulatorMount> drives_;
  // CD letters in ascending order without gaps. A letter may be here without a drive in `drives_`
  // when its mount failed after AddCd.
  std::vector<char> cds_;
  std::vector<MountNote> notes_;
  // Counted from 1; Line sets it before anything else, so notes and mounts carry the line they
  // came from.
  int line_ = 0;
};

// Answers from the real file system. It has no fields, so one constant object can serve every
// caller.
class RealProbe : public MountProbe {
 public:
  Path Kind(const std::string& path) const override {
    struct stat st;
    // stat follows links, and any failure counts as missing, including a directory on the way that
    // may not be searched.
    if (::stat(path.c_str(), &st) != 0) return Path::Missing;
    // DOSBox tests the directory bit alone, which block devices share.
    return (st.st_mode & S_IFDIR) ? Path::Directory : Path::Other;
  }

  Image CdImage(const std::string& path, std::string* why) const override {
    switch (ProbeCdImage(path, why)) {
      case CdImageKind::None: return Image::Refused;
      case CdImageKind::Readable: return Image::Readable;
      case CdImageKind::Unreadable: return Image::Unreadable;
    }
    return Image::Refused;
  }

  bool FatImage(const std::string& path, bool autoGeometry) const override {
    // An image the user may not write to is refused here, even though nothing is written.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // DOSBox opens it for writing
    if (fd < 0) return false;
    struct stat st;
    // `ok` carries the result through all steps, so after a failure the later reads are skipped
    // and the descriptor is still closed at one place.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    uint64_t bytes = ok ? static_cast<uint64_t>(st.st_size) : 0;
    unsigned char sector[512];
    ok = ok && ::pread(fd, sector, sizeof sector, 0) == static_cast<ssize_t>(sizeof sector);
    // A cylinder is 16 * 63 = 1008 sectors or 516096 bytes, so 20 cylinders (10321920 bytes) pass
    // and one sector more fails.
    if (ok && autoGeometry) {
      // A hard disk image without -size: a partition table, whole cylinders of 16 heads and 63 sectors.
      ok = sector[510] == 0x55 && sector[511] == 0xaa && (bytes / 512) % (16 * 63) == 0;
    }
    uint64_t start = 0;
    // An image of up to 2880 KiB has its boot sector at the very start: 1474560 bytes are 1440
    // KiB, so `start` stays 0.
    if (ok && bytes / 1024 > 2880) {  // a hard disk: the first partition, else sector 63
      start = 63;
      for (int p = 0; p < 4; ++p) {
        // The table has four entries of 16 bytes from 0x1be. Each holds its first sector in bytes
        // 8 to 11 and its sector count in bytes 12 to 15, lowest byte first: 3f 00 00 00 is sector
        // 63. An entry with a zero count is unused.
        const unsigned char* e = sector + 0x1be + 16 * p;
        uint32_t count = e[12] | e[13] << 8 | e[14] << 16 | static_cast<uint32_t>(e[15]) << 24;
        if (count) {
          start = e[8] | e[9] << 8 | e[10] << 16 | static_cast<uint32_t>(e[11]) << 24;
          break;
        }
      }
    }
    unsigned char boot[512];
    // `start` has 64 bits, so the product cannot wrap. A partition that begins beyond the end of
    // the file gives a short read and fails.
    ok = ok && ::pread(fd, boot, sizeof boot, static_cast<off_t>(start * 512)) == static_cast<ssize_t>(sizeof boot);
    ::close(fd);
    // Testing `ok` first also keeps `boot` from being read when it was never filled.
    return ok && (boot[22] | boot[23]) != 0;  // sectors per FAT: DOSBox takes anything else as FAT12 or FAT16
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so a Reader can hold the reference.
const MountProbe& HostMountProbe() {
  static const RealProbe probe;
  return probe;
}

// The file's lines, split where DOSBox splits them, each trimmed as it trims them.
static std::vector<std::string_view> ConfigLines(std::string_view text) {
  // Blank lines are kept, because a line's index plus one is its number in the file. A newline at
  // the very end adds no extra line. The views point into `text`.
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(TrimSet(text.substr(pos, end - pos), " \r\t\f\n"));
    pos = end + 1;
  }
  return out;
}

// AutoexecLines of the lines ConfigLines gave.
static std::vector<size_t> AutoexecLinesOf(const std::vector<std::string_view>& lines) {
  std::vector<size_t> out;
  bool inAutoexec = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // This holds inside [autoexec] too: a line that starts with a variable, such as "%CMD% c /g",
    // never reaches the shell.
    if (line.empty() || line[0] == '%' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      std::string_view name = line.substr(1, close - 1);
      // An unknown heading leaves the flag alone, and [autoexec] may occur more than once; the
      // lines of all its parts are collected in file order.
      if (KnownSection(name)) inAutoexec = EqualsNoCase(name, "autoexec");
      continue;
    }
    if (inAutoexec) out.push_back(i);
  }
  return out;
}

std::vector<size_t> AutoexecLines(std::string_view text) { return AutoexecLinesOf(ConfigLines(text)); }

EmulatorDrives ParseDosboxConfig(std::string_view text, const std::string& cwd, const std::string& home,
                                 const MountProbe& probe) {
  Reader reader(cwd, home, probe);
  std::vector<std::string_view> lines = ConfigLines(text);
  // The index becomes a line number counted from 1. EXIT ends the replay, so later mounts do not
  // count.
  for (size_t i : AutoexecLinesOf(lines))
    if (!reader.Line(std::string(lines[i]), static_cast<int>(i) + 1)) break;
  return reader.Result();
}

Result<EmulatorDrives> ReadDosboxConfig(const std::string& path, const std::string& cwd, const std::string& home,
                                        const MountProbe& probe) {
  std::string file = path;
  // "~" alone becomes the home directory and "~/x" a path in it; "~name" is left as it is.
  if (file == "~" || file.rfind("~/", 0) == 0) file = home + file.substr(1);
  file = Normalised(file, cwd);
  auto fail = [&](int code, const std::string& why) { return Failure(code, "TARNVIK_DRIVES: " + file + " " + why); };
  auto unreadable = [&](int code) { return fail(code, "cannot be read (" + std::string(std::strerror(code)) + ")"); };
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the regular
  // file test below then refuses it.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return unreadable(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(EINVAL, "is not a DOSBox configuration file");
  // Checked before the buffer is allocated, so the file's size cannot demand more memory than the
  // limit.
  if (st.st_size > static_cast<off_t>(kMaxDosboxConfigBytes)) return fail(EFBIG, "is too large for a DOSBox configuration file");
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // A read may return less than asked for or be interrupted by a signal, so it is repeated. A file
  // that shrank meanwhile ends the loop early, and the text is cut to what was read.
  while (got < text.size()) {
    ssize_t r = ::read(fd.get(), text.data() + got, text.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return unreadable(errno);
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  fd.reset();  // only read: nothing a close could lose
  text.resize(got);
  if (text.find('\0') != std::string::npos) return fail(EINVAL, "is not a text file");
  EmulatorDrives out = ParseDosboxConfig(text, cwd, home, probe);
  out.file = file;
  if (out.mounts.empty())
    return fail(EINVAL, "mounts no drive: no mount or imgmount line in its [autoexec] section that DOSBox takes");
  // One readable drive is enough. The unusable ones stay in the result, each with its reason.
  bool usable = std::any_of(out.mounts.begin(), out.mounts.end(),
                            [](const EmulatorMount& m) { return m.kind != MountKind::Unusable; });
  if (!usable) {
    std::string list;
    for (const EmulatorMount& m : out.mounts)
      list += (list.empty() ? "" : "; ") + std::string(1, m.letter) + ": (line " + std::to_string(m.line) + ") is " + m.why;
    return fail(EINVAL, "mounts only drives TARNSET cannot read: " + list);
  }
  return out;
}

}  // namespace tarn
