/*
 * Turns names into the forms DOSBox shows and reads back the forms DOS programs type.
 * ReadShortNames feeds a host directory to ShortNames::Add one entry at a time, and the order
 * matters, because each short name depends on those already added; Find, OfHost and Listing then
 * answer from the finished table. DosboxPathComponents produces the names that Find expects,
 * upper-cased and cut to length. The label, wildcard and CD image functions keep no state and
 * stand apart from the table.
 */
#include "dos/dosbox_names.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "dos/dos_names.h"

namespace tarn {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Byte order, as C's strcmp compares.
int Compare(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (r) return r;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// strncmp: at most n bytes, a shorter string ending first.
int CompareN(std::string_view a, std::string_view b, size_t n) {
  return Compare(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

// A name's trailing dot, as DOSBox drops it before a lookup ("." and ".." stay).
void DropTrailingDot(std::string& s) {
  if (s.size() > 1 && s.back() == '.' && s != "..") s.pop_back();
}

// Expects a letter already upper-cased and refuses lower case. The backslash and the wildcards
// pass, so whole paths and search patterns can be checked. Zero is tested first because strchr
// would find the string's own terminator.
bool DosPathChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c == 246 || c == 255 || c == 0xa0 || c == 0xe5 || c == 0xbd) return true;
  return c != 0 && std::strchr("\\$#@()!%{}`~_-.*?&'+^", c) != nullptr;
}

// DOSBox moves a CD name's extension with strcpy onto the bytes just before
// it, which overlap; what comes of that is the C library's doing, so the
// same library is asked (straight from libc, past any sanitizer's wrapper).
using StrcpyFn = char* (*)(char*, const char*);
StrcpyFn LibcStrcpy() {
  static const StrcpyFn fn = [] {
    // RTLD_NOLOAD only finds a library that is already in the process. Where there is none by this
    // name the result is null, and the caller falls back to memmove.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    void* sym = libc ? dlsym(libc, "strcpy") : nullptr;
    return reinterpret_cast<StrcpyFn>(sym);
  }();
  return fn;
}

}  // namespace

std::string DosboxLabel(std::string_view given, bool cdrom) {
  std::string out;
  // togo counts the characters the current part may still take: 8 for the name, then 4 when the
  // label's own dot comes early (the dot and three more), or 3 when the dot is put in here. For
  // "ABCDEFGHIJ.K" the dot goes in after H, then "I", "J" and the given dot fill the three places,
  // and the trailing dot is dropped below, leaving "ABCDEFGH.IJ".
  size_t in = 0, togo = 8;
  bool point = false;
  while (togo > 0 && in < given.size() && given[in] != '\0') {
    if (!point && given[in] == '.') {
      togo = 4;
      point = true;
    }
    out += cdrom ? given[in] : Upper(given[in]);
    ++in;
    --togo;
    if (togo == 0 && !point) {
      // The label's own dot at this place is skipped, or "ABCDEFGH.IJ" would get two.
      if (in < given.size() && given[in] == '.') ++in;
      out += '.';
      point = true;
      togo = 3;
    }
  }
  if (!out.empty() && out.back() == '.' && !(cdrom && out.size() == 9)) out.pop_back();
  return out;
}

std::string LabelOfEntryName(std::string_view entryName) {
  std::string s(entryName);
  if (s.size() > 8) s.erase(8, 1);
  return s;
}

bool DosboxWildMatch(std::string_view name, std::string_view pattern) {
  auto split = [](std::string_view s, char* base, char* ext) {
    // Blank padding lets short names compare place by place: "?" also matches the padding, so "A?"
    // finds "A". "*.*" finds names without an extension, while "*" alone has a blank extension and
    // finds only those.
    std::memset(base, ' ', 8);
    std::memset(ext, ' ', 3);
    size_t dot = s.rfind('.');
    std::string_view b = dot == std::string_view::npos ? s : s.substr(0, dot);
    std::string_view e = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    for (size_t i = 0; i < 8 && i < b.size(); ++i) base[i] = Upper(b[i]);
    for (size_t i = 0; i < 3 && i < e.size(); ++i) ext[i] = Upper(e[i]);
  };
  char nb[8], ne[3], pb[8], pe[3];
  split(name, nb, ne);
  split(pattern, pb, pe);
  for (int i = 0; i < 8; ++i) {
    if (pb[i] == '*') break;
    if (pb[i] != '?' && pb[i] != nb[i]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (pe[i] == '*') return true;
    if (pe[i] != '?' && pe[i] != ne[i]) return false;
  }
  return true;
}

std::optional<std::vector<std::string>> DosboxPathComponents(std::string_view rest,
                                                            const std::vector<std::string>& current,
                                                            int* error) {
  constexpr size_t kPathLength = 80;  // DOS's longest path, its end included
  auto fail = [error](int e) -> std::optional<std::vector<std::string>> {
    if (error) *error = e;
    return std::nullopt;
  };
  // The length is taken before blanks are dropped, so they count towards the limit. *error is
  // written on failure only.
  if (rest.size() >= kPathLength) return fail(3);
  std::string up;
  for (char ch : rest) {
    if (ch == '\0') break;
    unsigned char c = static_cast<unsigned char>(Upper(ch));
    if (c == ' ') continue;  // a separator DOS drops
    if (c == '/') c = '\\';
    if (!DosPathChar(c)) return fail(3);
    up += static_cast<char>(c);
  }
  std::vector<std::string> comps;
  if (up.empty() || up[0] != '\\') comps = current;
  auto joinedLength = [&comps] {
    size_t n = 0;
    for (const auto& c : comps) n += c.size() + (n ? 1 : 0);
    return n;
  };
  size_t i = 0;
  // The bound is inclusive so that the piece after the last backslash is handled too; i then
  // becomes size + 1 and the loop ends.
  while (i <= up.size()) {
    size_t j = up.find('\\', i);
    bool last = j == std::string::npos;
    if (last) j = up.size();
    std::string part = up.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part.find_first_not_of('.') == std::string::npos) {  // "..", "...": up as many levels less one
      // "..." goes up two levels. Going above the root stops there without an error.
      for (size_t n = part.size() - 1; n > 0 && !comps.empty(); --n) comps.pop_back();
      continue;
    }
    size_t dot = part.find('.');
    if (dot != std::string::npos) {
      if (part.find('.', dot + 1) != std::string::npos) return fail(last ? 2 : 3);
      // The extension is taken with its dot, hence 4: "LONGNAME1.TEXT" becomes "LONGNAME.TEX".
      // "FOO." keeps its dot here, and ShortNames::Lookup drops it later.
      std::string ext = part.substr(dot, 4);
      part = part.substr(0, std::min<size_t>(dot, 8)) + ext;
    } else {
      part.resize(std::min<size_t>(part.size(), 8));
    }
    // The current directory counts as well, so a short relative path can still fail when it starts
    // deep in the tree.
    if (joinedLength() + (comps.empty() ? 0 : 1) + part.size() >= kPathLength) return fail(3);
    comps.push_back(part);
  }
  return comps;
}

bool DosboxTypable(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  if (dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos) return false;
  if ((dot == std::string_view::npos ? name.size() : dot) > 8) return false;
  if (dot != std::string_view::npos && name.size() - dot - 1 > 3) return false;
  // The backslash and the wildcards pass DosPathChar but cannot be part of a name. Lower case is
  // refused because reading a path upper-cases it, so such a name would never be reached.
  for (char c : name)
    if (c == '\\' || c == '*' || c == '?' || (c >= 'a' && c <= 'z') || !DosPathChar(static_cast<unsigned char>(c)))
      return false;
  return true;
}

std::vector<std::string> UntypableNames(std::string_view dosPath) {
  std::vector<std::string> bad;
  // Starts at 3 to step over "X:\"; a shorter path gives an empty list.
  for (size_t at = 3; at < dosPath.size();) {
    const size_t end = std::min(dosPath.find('\\', at), dosPath.size());
    const std::string_view name = dosPath.substr(at, end - at);
    if (!name.empty() && !DosboxTypable(name)) bad.emplace_back(name);
    at = end + 1;
  }
  return bad;
}

std::string DosboxIsoName(std::string_view ident, bool isDir) {
  std::string s(ident);
  if (!isDir) {
    s = s.substr(0, s.find(';'));
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  size_t dot = s.find('.');
  // With the first dot at 12, "LONGFILENAME.TXT" has ".TXT" and its terminator copied to place 8,
  // giving "LONGFILE.TXT". Source and target overlap when the dot lies closer, as at 9.
  if (dot != std::string::npos && dot > 8) {
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    if (StrcpyFn copy = LibcStrcpy()) copy(buf.data() + 8, buf.data() + dot);
    else std::memmove(buf.data() + 8, buf.data() + dot, s.size() - dot + 1);
    // Read back as a C string, so the bytes left over after the moved terminator fall away.
    s = buf.data();
  }
  if (s.size() > 12) s.resize(12);
  return s;
}

// Where the bisection DOSBox runs over a sorted list lands on an equal
// entry; -1 when none is equal.
template <typename Cmp>
static int Bisect(const std::vector<ShortNames::Entry*>& list, Cmp cmp) {
  // Signed, so that an empty list, or a search that runs off the front, ends with high at -1.
  // Among several equal entries it may stop at one that is not the first.
  long low = 0, high = static_cast<long>(list.size()) - 1;
  while (low <= high) {
    long mid = (low + high) / 2;
    int r = cmp(*list[static_cast<size_t>(mid)]);
    if (r > 0) low = mid + 1;
    else if (r < 0) high = mid - 1;
    else return static_cast<int>(mid);
  }
  return -1;
}

// A new entry goes after those with an equal or smaller name.
static void InsertSorted(std::vector<ShortNames::Entry*>& list, ShortNames::Entry* e) {
  auto at = std::upper_bound(list.begin(), list.end(), e, [](const ShortNames::Entry* a, const ShortNames::Entry* b) {
    return Compare(a->name, b->name) < 0;
  });
  list.insert(at, e);
}

int ShortNames::Lookup(std::string_view dosName) const {
  std::string n(dosName);
  DropTrailingDot(n);
  return Bisect(byName_, [&n](const Entry& e) { return Compare(n, e.name); });
}

// An alias and a name share their stem when they agree up to the alias's
// "~", or further where the name's stem is longer than the alias leaves room.
static int CompareStem(std::string_view name, std::string_view alias) {
  size_t tilde = alias.find('~');
  if (tilde == std::string_view::npos) return Compare(name, alias);
  // Normally the letters before "~" decide: "LONGDIRECTORY" shares its stem with "LONGDI~1" and
  // with "LONGD~10". A short alias must not claim longer names: for "ABCDEF" against "ABC~1" the
  // stem of 6 exceeds 3 + 2, so count becomes 4 and "ABCD" differs from "ABC~".
  size_t count = tilde;
  size_t numberSize = alias.substr(tilde).find('.');
  if (numberSize == std::string_view::npos) numberSize = alias.size() - tilde;
  size_t stem = std::min<size_t>(name.find('.') == std::string_view::npos ? name.size() : name.find('.'), 8);
  if (stem > count + numberSize) count = stem - numberSize;
  return CompareN(name, alias, count);
}

int ShortNames::NextNumber(const std::string& name) const {
  if (aliased_.empty()) return 1;
  int at = Bisect(aliased_, [&name](const Entry& e) { return CompareStem(name, e.name); });
  if (at < 0) return 1;
  int found = 0;
  // Bisect may land inside the run of shared stems, so the scan goes on to its end and takes the
  // last number. "~" sorts after the letters, which puts "LONGD~10" behind "LONGDI~9", and the
  // next number is 11.
  for (size_t i = static_cast<size_t>(at); i < aliased_.size() && CompareStem(name, aliased_[i]->name) == 0; ++i)
    found = aliased_[i]->number;
  return found + 1;
}

void ShortNames::Add(const std::string& hostName, bool isDir) {
  auto entry = std::make_unique<Entry>();
  Entry* e = entry.get();
  e->host = hostName;
  e->isDir = isDir;

  std::string upper = UpperAscii(hostName);
  std::string name;
  for (char c : upper)
    if (c != ' ') name += c;
  // A dropped blank alone forces an alias: "My File.txt" becomes "MYFILE~1.TXT".
  bool alias = name.size() != upper.size();
  size_t dot = name.find('.');
  size_t stem = name.size();
  if (dot != std::string::npos) {
    // Measured from the first dot, so "a.tar.gz" counts as having a long extension. ".profile"
    // loses its dot, has no extension left and becomes "PROFIL~1".
    if (name.size() - dot > 4) {  // a long extension: leading dots go
      name.erase(0, name.find_first_not_of('.') == std::string::npos ? name.size() : name.find_first_not_of('.'));
      alias = true;
    }
    dot = name.find('.');
    stem = dot == std::string::npos ? name.size() : dot;
  }
  // The lookup sees only names added earlier, so of "readme" and "README" the one listed first
  // keeps the plain name.
  alias = alias || stem > 8 || Lookup(name) >= 0;
  if (alias) {
    e->number = NextNumber(name);
    std::string number = std::to_string(e->number);
    // The stem gives way so that it, the "~" and the digits fit in 8: number 1 leaves six letters,
    // number 10 leaves five.
    size_t keep = stem + number.size() + 1 > 8 ? 8 - number.size() - 1 : stem;
    e->name = name.substr(0, keep) + "~" + number;
    if (dot != std::string::npos) {
      // The extension comes from the last dot, unlike the stem, which ends at the first:
      // "A.TAR.GZ" becomes "A~1.GZ".
      e->name += name.substr(name.rfind('.'), 4);
      if (e->name.size() > 12) e->name.resize(12);
    }
    InsertSorted(aliased_, e);
  } else {
    e->name = name;
  }
  // Has to come before the insertion: byName_ is sorted by the final name, and Lookup drops the
  // same dot from the name it seeks.
  DropTrailingDot(e->name);
  InsertSorted(byName_, e);
  // store_ owns the entries; the two sorted lists point to them, and the pointers hold as store_
  // grows because each entry has its own allocation.
  store_.push_back(std::move(entry));
}

const ShortNames::Entry* ShortNames::Find(std::string_view dosName) const {
  int at = Lookup(dosName);
  return at < 0 ? nullptr : byName_[static_cast<size_t>(at)];
}

const ShortNames::Entry* ShortNames::OfHost(std::string_view hostName) const {
  // A plain scan with an exact, case-sensitive comparison, since neither sorted list is ordered by
  // host name.
  for (const auto& e : store_)
    if (e->host == hostName) return e.get();
  return nullptr;
}

std::vector<const ShortNames::Entry*> ShortNames::Listing() const {
  std::vector<const Entry*> out(byName_.begin(), byName_.end());
  std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
    if (a->isDir != b->isDir) return a->isDir;
    return Compare(a->name, b->name) < 0;
  });
  return out;
}

bool ReadShortNames(const std::string& dir, ShortNames& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  std::string base = dir == "/" ? dir : dir + "/";
  // Entries are added in the order readdir gives them and must not be sorted first, since that
  // order decides who gets which alias number. The table is not cleared, so it should come in
  // empty.
  while (dirent* de = ::readdir(d)) {
    bool isDir = de->d_type == DT_DIR;
    if (de->d_type != DT_DIR && de->d_type != DT_REG) {  // links and the like: what they lead to
      struct stat st;
      // A link to nothing is still added, as a file, and so still takes up its name or number.
      isDir = ::stat((base + de->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    out.Add(de->d_name, isDir);
  }
  ::closedir(d);
  return true;
}

}  // namespace tarn
