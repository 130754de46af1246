#include "cli/config_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <type_traits>
#include <unordered_set>

#include "cli/door_index.h"
#include "cli/key_finder.h"
#include "cli/value_forms.h"
#include "config/config_document.h"
#include "config/config_keys.h"
#include "config/config_lines.h"
#include "config/door_file.h"
#include "console/text.h"
#include "dos/dos_names.h"
#include "dos/dosbox_names.h"
#include "dos/dosfs.h"
#include "dos/drive_map.h"
#include "host/host.h"
#include "screens/node_fields.h"

namespace tarn {

namespace {

constexpr const char* kIni = "TARNVIK.INI";
constexpr const char* kDat = "TARNVIK.DAT";

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

// ASCII letters in either case alike, as the reader matches keys: bit 5 of
// every byte set, eight bytes at a time. A few other pairs ("@" and "`")
// hash alike too; the comparison after the hash tells them apart.
struct NoCaseHash {
  size_t operator()(std::string_view s) const {
    constexpr uint64_t kFold = 0x2020202020202020u, kMix = 0x9e3779b97f4a7c15u;
    uint64_t h = s.size() * kMix;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ (w | kFold)) * kMix;
      h ^= h >> 29;
    }
    uint64_t tail = 0;
    if (i < s.size()) std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ (tail | kFold)) * kMix;
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

// The length of the longest line of a door's saved text, whose lines all
// end in CR LF.
int LongestLine(std::string_view text) {
  size_t longest = 0;
  for (size_t start = 0, end; start < text.size(); start = end + 1) {
    end = std::min(text.find('\n', start), text.size());
    longest = std::max(longest, end - start - (end > start && text[end - 1] == '\r'));
  }
  return static_cast<int>(longest);
}

// The lines of a text, alike in any case and without trailing spaces, in
// one table with open addressing: looking up thousands of lines allocates
// twice, and each line is a place in the text, not a copy.
class CaseBlindSet {
 public:
  explicit CaseBlindSet(std::string_view text) : text_(text) {
    ForEachLineView(text, [&](std::string_view l) {
      l = WithoutTrailingSpaces(l);
      lines_.push_back({static_cast<uint32_t>(l.data() - text.data()), static_cast<uint32_t>(l.size())});
    });
    // Filled to three quarters at most.
    size_t size = 16;
    while (size * 3 < lines_.size() * 4) size *= 2;
    slots_.assign(size, Slot{kEmpty, 0});
    for (size_t i = 0; i < lines_.size(); ++i) {
      const size_t hash = NoCaseHash()(LineAt(static_cast<uint32_t>(i)));
      size_t at = hash & (slots_.size() - 1);
      while (slots_[at].line != kEmpty) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = {static_cast<uint32_t>(i), static_cast<uint32_t>(hash)};
    }
  }
  // `line` without its trailing spaces.
  bool Holds(std::string_view line) const {
    const size_t hash = NoCaseHash()(line);
    for (size_t at = hash & (slots_.size() - 1); slots_[at].line != kEmpty; at = (at + 1) & (slots_.size() - 1))
      if (slots_[at].hash == static_cast<uint32_t>(hash) && EqualsNoCase(LineAt(slots_[at].line), line)) return true;
    return false;
  }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  struct Line {
    uint32_t start, size;  // in text_
  };
  struct Slot {
    uint32_t line;  // the place in lines_
    uint32_t hash;  // part of its hash, so most other lines are passed without comparing
  };
  std::string_view LineAt(uint32_t i) const { return text_.substr(lines_[i].start, lines_[i].size); }
  std::string_view text_;
  std::vector<Line> lines_;
  std::vector<Slot> slots_;
};

// The place of a field in its table, and the key the table gives it.
template <typename Table, typename Record>
size_t IndexOf(const Table& table, std::string Record::*member) {
  size_t i = 0;
  while (i < table.size() && table[i].member != member) ++i;
  return i;
}
template <typename Table, typename Record>
std::string KeyOf(const Table& table, std::string Record::*member) {
  size_t i = IndexOf(table, member);
  return i < table.size() ? std::string(table[i].key) : std::string();
}
std::string BbsKey(std::string SetupConfig::*m) { return KeyOf(kBbsKeys, m); }
std::string NodeKey(int n, std::string NodeEntry::*m) { return NumberedKey(kNodePrefix, n, KeyOf(kNodeKeys, m)); }
std::string ComKey(int n, std::string ComPortEntry::*m) {
  return NumberedKey(kComPortPrefix, n, KeyOf(kComPortKeys, m));
}
// "node2 baud" of "node2 baud=": how a problem names the value.
std::string Label(std::string key) {
  if (!key.empty() && key.back() == '=') key.pop_back();
  return key;
}

// "C:\PCB\NODE1" of "C:\PCB\NODE1\DOOR.SYS"; the root keeps its backslash.
// Empty when the path names no directory of its own.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

struct Checker {
  ConfigDocument& doc;
  const ConfigLines& lines;
  const ValueLines& from;  // where the reader took each value
  const std::vector<bool>& door;  // the door sections' lines, as the reader found them
  std::vector<ConfigProblem> out;
  std::vector<bool> explained;  // by line number: lines a problem of their own covers

  Checker(ConfigDocument& d, const ConfigLines& l, const ValueLines& f)
      : doc(d), lines(l), from(f), door(f.doorLines), explained(l.size() + 1) {}

  void Explain(int line) {
    if (line > 0 && static_cast<size_t>(line) < explained.size()) explained[static_cast<size_t>(line)] = true;
  }

  int BbsLine(std::string SetupConfig::*m) const { return from.bbs[IndexOf(kBbsKeys, m)]; }
  int NodeLine(int n, std::string NodeEntry::*m) const { return from.node[n][IndexOf(kNodeKeys, m)]; }
  int ComLine(int n, std::string ComPortEntry::*m) const { return from.comPort[n][IndexOf(kComPortKeys, m)]; }
  int CdLine(long n, std::string CdromEntry::*m) const { return from.cdrom[n][IndexOf(kCdromKeys, m)]; }

  // Whether a DOS path exists; a path under a missing directory is missing
  // without asking the disk again (a hundred nodes under one missing C:\PCB).
  std::map<std::string, bool> known;
  bool Exists(const std::string& path) {
    auto it = known.find(path);
    if (it != known.end()) return it->second;
    std::string parent = DirectoryOf(path);
    bool there = (parent.empty() || parent == path || Exists(parent)) && doc.host.Files().Exists(path);
    known[path] = there;
    return there;
  }

  void Add(int line, std::string what, const char* file = kIni) { out.push_back({file, line, std::move(what)}); }
  // A value's problem, placed on the line the value came from.
  void Form(int line, const std::string& label, const std::string& problem) {
    if (!problem.empty()) Add(line, label + ": " + problem);
  }

  // The DOSBox configuration's mounts, and a program directory DOS programs
  // cannot type under DOSBox's names.
  void Drives() {
    DosFs& fs = doc.host.Files();
    for (const DriveNote& n : fs.DriveNotes()) out.push_back({n.file, n.line, n.text});
    if (doc.ProgramDir.empty() || doc.ProgramDir[0] != '/') return;
    auto dos = fs.DosPath(doc.ProgramDir);
    if (!dos || !fs.EmulatorDrive((*dos)[0])) return;
    for (const std::string& name : UntypableNames(*dos))
      Add(0, "TARNVIK: the doors cannot reach " + doc.ProgramDir + ": DOS sees it as " + *dos + ", and " + name +
                 " is no name DOS can type");
  }

  void Bbs() {
    const SetupConfig& c = doc.cfg;
    for (auto [member, form] : {std::pair{&SetupConfig::bbsType, &BbsTypeForm}, {&SetupConfig::bbsData, &DropFileForm}})
      Form(BbsLine(member), Label(BbsKey(member)), form(c.*member));
    const std::string& n = c.nodeCount;
    const int countLine = BbsLine(&SetupConfig::nodeCount);
    bool digits = !n.empty() && std::all_of(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (!digits)
      Add(countLine, "nodes: " + (n.empty() ? std::string("empty") : n) + " is not a number");
    else if (TextToNumber(n) > kMaxNodes)
      Add(countLine, "nodes: " + n + " is beyond the " + std::to_string(kMaxNodes) + " nodes the table holds");
    else if (TextToNumber(n) < 1)
      Add(countLine, "nodes: 0 leaves no node for the doors");
  }

  void Nodes() {
    const SetupConfig& c = doc.cfg;
    long count = std::min<long>(TextToNumber(doc.cfg.nodeCount), kMaxNodes);
    for (long i = 1; i <= count; ++i) {
      const NodeEntry& e = doc.cfg.nodes[i];
      const int n = static_cast<int>(i);
      if (e.baud.empty() && e.lock.empty() && e.comPort.empty() && e.path.empty() &&
          std::none_of(std::begin(from.node[n]), std::end(from.node[n]), [](int line) { return line > 0; })) {
        Add(BbsLine(&SetupConfig::nodeCount), "nodes: " + doc.cfg.nodeCount +
                                                  " nodes announced, the file has lines for " + std::to_string(i - 1));
        break;
      }
      for (auto [member, form] : {std::pair{&NodeEntry::comPort, &ComPortForm}, {&NodeEntry::baud, &BaudForm},
                                  {&NodeEntry::lock, &LockForm}}) {
        Form(NodeLine(n, member), Label(NodeKey(n, member)), form(e.*member));
      }
      const std::string node = Label(NodeKey(n, &NodeEntry::path));
      const int pathLine = NodeLine(n, &NodeEntry::path);
      if (e.path.empty()) {
        Add(pathLine, node + ": no drop-file path");
        continue;
      }
      std::string dir = DirectoryOf(e.path);
      if (!dir.empty() && !Exists(dir)) {
        Add(pathLine, node + ": drop-file directory " + dir + " is missing");
      } else if (doc.host.Files().NonRegularKind(e.path) == "a directory") {
        const std::string example = WithDropFile(e.path, DropFileForm(c.bbsData).empty() ? c.bbsData : "DOOR.SYS");
        Add(pathLine, node + ": " + e.path + " is a directory; name the drop file in it, as " + example +
                          ", for the doors open the path as the file");
      } else if (!DropFileForm(e.path).empty()) {
        Add(pathLine, node + ": " + e.path + " names no drop file (DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT, "
                                             "CALLINFO.BBS); the doors open the path as the file");
      }
    }
  }

  void ComPorts() {
    for (int i = 1; i <= kMaxComPorts; ++i)
      for (auto [member, form] : {std::pair{&ComPortEntry::irq, &IrqForm}, {&ComPortEntry::base, &BaseForm}})
        Form(ComLine(i, member), Label(ComKey(i, member)), form(doc.cfg.comPorts[i].*member));
  }

  void Protocols() {
    const SetupConfig& c = doc.cfg;
    std::map<std::string, int> letters;
    for (int i = 1; i <= kMaxProtocols; ++i) {
      const ProtocolEntry& p = c.protocols[i];
      if (p.type.empty() && p.menuLetter.empty() && p.batchName.empty()) continue;  // an empty slot
      std::string label = "protocol " + std::to_string(i) + (p.type.empty() ? "" : " (" + p.type + ")");
      int letterLine = from.protocol[i][IndexOf(kProtocolKeys, &ProtocolEntry::menuLetter)];
      std::string form = MenuLetterForm(p.menuLetter);
      if (!form.empty()) {
        Add(letterLine, label + " menu letter: " + form);
      } else if (p.menuLetter.empty()) {
        Add(letterLine, label + ": no menu letter");
      } else if (auto [it, fresh] = letters.emplace(p.menuLetter, i); !fresh) {
        Add(letterLine, label + ": menu letter " + p.menuLetter + " is protocol " + std::to_string(it->second) +
                            "'s too");
      }
      int batchLine = from.protocol[i][IndexOf(kProtocolKeys, &ProtocolEntry::batchName)];
      if (p.batchName.empty()) {
        Add(batchLine, label + ": no batch file");
        continue;
      }
      std::string batch = c.batchDirectory + "\\" + p.batchName;
      if (!Exists(batch)) Add(batchLine, label + ": batch file " + batch + " is missing");
      // Every protocol is saved in the one batch directory. A batch line
      // without its key gave no value (the name is an earlier section's).
      const std::string upper = batchLine > 0 ? UpperAscii(lines[batchLine - 1]) : std::string();
      const std::string batchKey = UpperAscii(KeyOf(kProtocolKeys, &ProtocolEntry::batchName));
      if (size_t at = upper.find(batchKey); at != std::string::npos) {
        std::string value = upper.substr(at + batchKey.size());
        size_t slash = value.rfind('\\');
        if (slash != std::string::npos && value.substr(0, slash) != c.batchDirectory) {
          Add(batchLine, label + ": batch directory " + value.substr(0, slash) + " differs from " +
                             c.batchDirectory + ", which the next save gives every protocol");
          Explain(batchLine);
        }
      }
    }
  }

  void Cdroms() {
    DosFs& fs = doc.host.Files();
    const SetupConfig& c = doc.cfg;
    long count = TextToNumber(c.cdromCount);
    int countLine = from.cdromCount;
    Explain(countLine);  // rewritten from the records on every save
    if (count > kMaxCdroms)
      Add(countLine, "cdroms: " + c.cdromCount + " is beyond the " + std::to_string(kMaxCdroms) +
                         " records the table holds");
    count = std::min<long>(count, kMaxCdroms);
    for (long n = 1; n <= count; ++n) {
      const CdromEntry& e = c.cdroms[n];
      // Lines taken by position that hold none of the record's keys are no
      // record: the count promises more than the file holds.
      bool keyed = false;
      for (size_t f = 0; f < kCdromKeys.size(); ++f)
        if (int line = from.cdrom[n][f]; line > 0)
          keyed |= Contains(LowerAscii(lines[static_cast<size_t>(line) - 1]), kCdromKeys[f].key);
      if (!keyed) {
        Add(countLine, "cdroms: " + c.cdromCount + " records announced, the file holds " + std::to_string(n - 1) +
                           "; the next save writes the count of whole records");
        for (long m = n; m <= count; ++m)
          for (int line : from.cdrom[m]) Explain(line);
        break;
      }
      std::string label = "CD-ROM " + std::to_string(n) + (e.name.empty() ? "" : " (" + e.name + ")");
      if (!CompleteCdrom(e)) {
        std::string missing;
        for (auto [v, what] : {std::pair{&e.name, "title"}, {&e.typeFilePath, "filebase path"},
                               {&e.viewLevel, "access level"}, {&e.downloadLevel, "download level"},
                               {&e.type, "disk type"}})
          if (v->empty()) missing += (missing.empty() ? "" : ", ") + std::string(what);
        Add(CdLine(n, &CdromEntry::volume), label + ": no " + missing + "; the next save drops this record");
        for (int line : from.cdrom[n]) Explain(line);
        continue;
      }
      if (!e.driveLetter.empty() && e.driveLetter != "OFFLINE") {
        std::string form = DriveForm(e.driveLetter);
        if (!form.empty())
          Add(CdLine(n, &CdromEntry::driveLetter), label + " drive: " + form);
        else if (!fs.DriveRoot(e.driveLetter[0]))
          Add(CdLine(n, &CdromEntry::driveLetter), label + ": drive " + e.driveLetter + ": is not mapped (TARNVIK_DRIVE_" +
                                                      e.driveLetter + ")");
      }
      if (!Exists(e.typeFilePath))
        Add(CdLine(n, &CdromEntry::typeFilePath), label + ": filebase path " + e.typeFilePath + " is missing");
      Form(CdLine(n, &CdromEntry::viewLevel), label + " access level", LevelForm(e.viewLevel));
      Form(CdLine(n, &CdromEntry::downloadLevel), label + " download level", LevelForm(e.downloadLevel));
      Form(CdLine(n, &CdromEntry::type), label + " disk type", DiskTypeForm(e.type));
    }
  }

  void Doors() {
    const SetupConfig& c = doc.cfg;
    // Read here and let go after: the door file is the largest thing read.
    const DoorFileIndex dat(doc);
    // The reader stops at 100; the first line says how many the file meant.
    if (const std::string_view first = dat.FirstLine(); first.size() > 6) {
      long announced = DoorNumber(first.substr(6));  // read as the door list reads it
      if (announced > kMaxDoors)
        Add(1, "lists " + std::to_string(announced) + " doors; the table holds " + std::to_string(kMaxDoors),
            "TARNVIK.DAT");
    }
    std::unordered_set<std::string> listed;
    for (int i = 1; i <= std::min(c.doorCount, kMaxDoors); ++i) listed.insert(DoorHeader(c.doorNames[i]));
    // Sections of doors the description file does not list.
    bool unlisted = false;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (!lines[k].empty() && lines[k][0] == '[') {
        std::string upper = UpperAscii(lines[k]);
        unlisted = door[k] && !HoldsOwnHeader(upper) && !listed.count(upper);
        if (unlisted) Add(static_cast<int>(k) + 1, "section " + lines[k] + " is of a door TARNVIK.DAT does not list");
      }
      if (unlisted) Explain(static_cast<int>(k) + 1);
    }
    // Saved values longer than the door's input takes.
    for (int d = 1; d <= std::min(c.doorCount, kMaxDoors); ++d) {
      if (c.doorTexts[d].empty()) continue;
      const std::vector<DoorSettingView> settings = dat.AllSettingViews(c.doorNames[d]);
      std::vector<int> limits;
      std::vector<std::string_view> keys;
      limits.reserve(settings.size());
      keys.reserve(settings.size());
      for (const DoorSettingView& s : settings) {
        limits.push_back(DoorInputLimit(s.description));
        keys.push_back(s.key);
      }
      // A value is the rest of a saved line: no line longer than the least
      // limit, no value too long.
      if (limits.empty() || LongestLine(c.doorTexts[d]) <= *std::min_element(limits.begin(), limits.end())) continue;
      std::string name(TrimSpaces(c.doorNames[d]));
      const std::vector<std::optional<std::string>> saved = SavedDoorValues(c.doorTexts[d], keys);
      std::vector<int> at;  // each setting's line, found when a problem needs it
      for (size_t i = 0; i < keys.size(); ++i) {
        if (!saved[i]) continue;
        const std::string& value = *saved[i];
        const int limit = limits[i];
        if (static_cast<int>(value.size()) <= limit) continue;
        if (at.empty()) at = DoorSettingLines(d, keys);
        Add(at[i], name + " " + std::string(keys[i]) + " value of " + std::to_string(value.size()) +
                       " characters is longer than its " + std::to_string(limit));
      }
    }
  }

  // The line of each of a door's saved settings: in the last section of that
  // door, the line starting with the key, else the first holding it.
  std::vector<int> DoorSettingLines(int d, const std::vector<std::string_view>& keys) {
    const std::string header = DoorHeader(doc.cfg.doorNames[d]);
    size_t start = lines.size();
    for (size_t k = 0; k < lines.size(); ++k)
      if (door[k] && !lines[k].empty() && lines[k][0] == '[' && UpperAscii(lines[k]) == header) start = k;
    std::vector<int> at(keys.size(), 0);
    if (start == lines.size()) return at;
    std::vector<std::string_view> body;
    for (size_t j = start + 1; j < lines.size() && (lines[j].empty() || lines[j][0] != '['); ++j)
      body.push_back(lines[j]);
    KeyFinder finder(keys);
    finder.Scan(body);
    for (size_t i = 0; i < keys.size(); ++i) {
      long j = finder.Starting(i).line >= 0 ? finder.Starting(i).line : finder.Holding(i).line;
      if (j >= 0) at[i] = static_cast<int>(start) + 2 + static_cast<int>(j);
    }
    return at;
  }

  // Control bytes anywhere: a Ctrl-Z ends the file there for the doors' DOS
  // readers, an ESC in a value reaches the callers' screens.
  void ControlBytes() {
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string& l = lines[k];
      auto bad = std::find_if(l.begin(), l.end(), [](char ch) {
        unsigned char b = static_cast<unsigned char>(ch);
        return b < 32 || b == 127;
      });
      if (bad == l.end()) continue;
      const unsigned char b = static_cast<unsigned char>(*bad);
      std::string what = "holds the control character " + ControlName(b);
      if (b == 26)
        what += ", where the doors' DOS readers take the file to end";
      else if (b == 27)
        what += ", which the doors would send to their callers' screens";
      Add(static_cast<int>(k) + 1, what + "; remove it");
    }
  }

  // Every line must end in CR LF for the doors' DOS readers. Said once, at
  // the first line that does not.
  void LineEnds(std::string_view bytes) {
    const LineEndCount ends = CountLineEnds(bytes);
    const long crlf = ends.crlf, lf = ends.lf, cr = ends.cr;
    const int first = ends.firstOther;
    if (!first) return;
    const std::string ending = lf ? "LF" : "CR";
    const long others = lf + cr - 1;
    std::string what = "this line ends in " + ending + " alone";
    if (others > 0) what += ", as do " + std::to_string(others) + " more";
    if (crlf > 0) what += " (" + std::to_string(crlf) + " end in CR LF)";
    Add(first, what + "; the doors' DOS readers want CR LF: convert the file (unix2dos) or save it once from "
                      "TARNSET");
  }

  // Values longer than their fields: a door keeps a field's width.
  template <typename Record, size_t N, typename Lines>
  void Widths(const std::array<ConfigKey<Record>, N>& keys, const Record& rec, const Lines& at,
              const std::string& label) {
    for (size_t f = 0; f < N; ++f) {
      const ConfigKey<Record>& k = keys[f];
      // These have forms of their own that say it.
      if (k.rule.width == 0) continue;
      if constexpr (std::is_same_v<Record, SetupConfig>) {
        if (k.member == &SetupConfig::nodeCount) continue;
      } else if constexpr (std::is_same_v<Record, ComPortEntry>) {
        if (k.member == &ComPortEntry::base) continue;
      } else if constexpr (std::is_same_v<Record, ProtocolEntry>) {
        if (k.member == &ProtocolEntry::menuLetter) continue;
      } else if constexpr (std::is_same_v<Record, CdromEntry>) {
        if (k.member == &CdromEntry::driveLetter) continue;
      }
      std::string key = Label(std::string(k.key));
      for (std::string_view kind : {"protocol ", "cdrom "})
        if (key.rfind(kind, 0) == 0) key.erase(0, kind.size());
      Form(at[f], label + key, WidthForm(k.rule, rec.*k.member));
    }
  }

  void AllWidths() {
    const SetupConfig& c = doc.cfg;
    Widths(kBbsKeys, c, from.bbs, "");
    long nodes = std::clamp<long>(TextToNumber(c.nodeCount), 0, kMaxNodes);
    for (int n = 1; n <= nodes; ++n) Widths(kNodeKeys, c.nodes[n], from.node[n], "node" + std::to_string(n));
    for (int n = 1; n <= kMaxComPorts; ++n)
      Widths(kComPortKeys, c.comPorts[n], from.comPort[n], "comport" + std::to_string(n));
    for (int i = 1; i <= kMaxProtocols; ++i)
      Widths(kProtocolKeys, c.protocols[i], from.protocol[i], "protocol " + std::to_string(i) + " ");
    int batchLine = 0;
    for (int i = 1; i <= kMaxProtocols; ++i)
      if (!c.protocols[i].batchName.empty()) batchLine = std::max(batchLine, from.protocol[i][2]);
    Form(batchLine, "batch directory", WidthForm(kBatchDirectoryRule, c.batchDirectory));
    long cds = std::clamp<long>(TextToNumber(c.cdromCount), 0, kMaxCdroms);
    for (int n = 1; n <= cds; ++n)
      if (CompleteCdrom(c.cdroms[n]))
        Widths(kCdromKeys, c.cdroms[n], from.cdrom[n], "CD-ROM " + std::to_string(n) + " ");
  }

  // Lines the next save would not write back: the reader took nothing from
  // them. Found by building that save and looking each line up in it, in any
  // case and without trailing spaces.
  void IgnoredLines() {
    auto copy = std::make_unique<SetupConfig>(doc.cfg);  // too large a thing for the stack
    const std::string saved = BuildConfigText(*copy, lines, door);
    const CaseBlindSet written(saved);
    for (size_t k = 0; k < lines.size(); ++k) {
      const int line = static_cast<int>(k) + 1;
      const std::string_view l = WithoutTrailingSpaces(lines[k]);
      if (explained[k + 1] || TrimSpaces(l).empty() || written.Holds(l)) continue;
      if (HoldsOwnHeader(UpperAscii(l))) continue;
      if (LowerAscii(l) == KeyOf(kCdromKeys, &CdromEntry::driveLetter)) continue;  // saved as OFFLINE
      Add(line, "the reader ignores this line; the next save drops it");
    }
  }
};

}  // namespace

std::vector<ConfigProblem> CheckConfig(ConfigDocument& doc, const ConfigLines& lines, const ValueLines& from,
                                       std::string_view bytes) {
  Checker c(doc, lines, from);
  c.Drives();
  // An empty file is one problem, not every value's.
  if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return TrimSpaces(l).empty(); })) {
    c.Add(0, "the file is empty: the doors find none of their values in it; run tarnset once to write the "
             "default file, or give it a configuration with tarnset --import");
    return c.out;
  }
  c.LineEnds(bytes);
  c.ControlBytes();
  c.AllWidths();
  c.Bbs();
  c.Nodes();
  c.ComPorts();
  c.Protocols();
  c.Cdroms();
  c.Doors();
  c.IgnoredLines();
  // The drives come first: every path depends on them.
  auto files = std::stable_partition(c.out.begin(), c.out.end(), [](const ConfigProblem& p) {
    return p.file != kIni && p.file != kDat;
  });
  std::stable_sort(files, c.out.end(), [](const ConfigProblem& a, const ConfigProblem& b) {
    if (a.file != b.file) return a.file == kDat;
    return a.line < b.line;
  });
  return c.out;
}

std::string FormatProblem(const ConfigProblem& p) {
  return p.file + ":" + (p.line > 0 ? std::to_string(p.line) + ":" : std::string()) + " " + p.what;
}

}  // namespace tarn
