#include "cli/config_check.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "cli/door_index.h"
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

namespace tarn {

namespace {

constexpr const char* kIni = "TARNVIK.INI";
constexpr const char* kDat = "TARNVIK.DAT";

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool OwnHeader(std::string_view upper) {
  for (std::string_view h : {kBbsHeader, kBbsSetupHeader, kProtocolHeader, kCdromHeader})
    if (Contains(upper, h)) return true;
  return false;
}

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
  std::vector<bool> door;
  std::vector<ConfigProblem> out;
  std::unordered_set<int> explained;  // lines a problem of their own covers
  DoorFileIndex dat;

  Checker(ConfigDocument& d, const ConfigLines& l, const ValueLines& f)
      : doc(d), lines(l), from(f), door(DoorSectionLines(l, d.cfg)), dat(d) {}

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
    for (size_t at = 3; at < dos->size();) {
      size_t end = dos->find('\\', at);
      std::string name = dos->substr(at, end - at);
      if (!name.empty() && !DosboxTypable(name))
        Add(0, "TARNVIK: the doors cannot reach " + doc.ProgramDir + ": DOS sees it as " + *dos + ", and " + name +
                   " is no name DOS can type");
      if (end == std::string::npos) break;
      at = end + 1;
    }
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
      if (!dir.empty() && !Exists(dir)) Add(pathLine, node + ": drop-file directory " + dir + " is missing");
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
          explained.insert(batchLine);
        }
      }
    }
  }

  void Cdroms() {
    DosFs& fs = doc.host.Files();
    const SetupConfig& c = doc.cfg;
    long count = TextToNumber(c.cdromCount);
    int countLine = from.cdromCount;
    explained.insert(countLine);  // rewritten from the records on every save
    if (count > kMaxCdroms)
      Add(countLine, "cdroms: " + c.cdromCount + " is beyond the " + std::to_string(kMaxCdroms) +
                         " records the table holds");
    count = std::min<long>(count, kMaxCdroms);
    for (long n = 1; n <= count; ++n) {
      const CdromEntry& e = c.cdroms[n];
      if (!CdLine(n, &CdromEntry::volume)) {
        Add(countLine, "cdroms: " + c.cdromCount + " records announced, the file holds " + std::to_string(n - 1));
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
        for (int line : from.cdrom[n]) explained.insert(line);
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
    // The reader stops at 100; the first line says how many the file meant.
    if (const std::string& first = dat.FirstLine(); first.size() > 6) {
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
        unlisted = door[k] && !OwnHeader(upper) && !listed.count(upper);
        if (unlisted) Add(static_cast<int>(k) + 1, "section " + lines[k] + " is of a door TARNVIK.DAT does not list");
      }
      if (unlisted) explained.insert(static_cast<int>(k) + 1);
    }
    // Saved values longer than the door's input takes.
    for (int d = 1; d <= std::min(c.doorCount, kMaxDoors); ++d) {
      if (c.doorTexts[d].empty()) continue;
      std::string name(TrimSpaces(c.doorNames[d]));
      for (const DoorFileIndex::Section& sec : dat.Settings(c.doorNames[d]))
        for (const DoorSetting& s : sec.settings) {
          std::string value;
          if (!LookUpInSection(c.doorTexts[d], s.key, value)) continue;
          int limit = DoorInputLimit(s.description);
          if (static_cast<int>(value.size()) <= limit) continue;
          Add(DoorSettingLine(d, s.key), name + " " + s.key + " value of " + std::to_string(value.size()) +
                                             " characters is longer than its " + std::to_string(limit));
        }
    }
  }

  // The line of a door's saved setting: in the last section of that door.
  int DoorSettingLine(int d, const std::string& key) {
    std::string header = DoorHeader(doc.cfg.doorNames[d]);
    std::string upperKey = UpperAscii(key);
    int found = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      if (!door[k] || UpperAscii(lines[k]) != header) continue;
      int starts = 0, contains = 0;
      for (size_t j = k + 1; j < lines.size() && (lines[j].empty() || lines[j][0] != '['); ++j) {
        std::string upper = UpperAscii(lines[j]);
        if (!starts && upper.rfind(upperKey, 0) == 0) starts = static_cast<int>(j) + 1;
        if (!contains && Contains(upper, upperKey)) contains = static_cast<int>(j) + 1;
      }
      found = starts ? starts : contains;
    }
    return found;
  }

  // Lines the next save would not write back: the reader took nothing from
  // them. Found by building that save and looking each line up in it.
  void IgnoredLines() {
    SetupConfig copy = doc.cfg;
    std::string text = BuildConfigText(copy, lines);
    std::unordered_set<std::string> written;
    for (const std::string& l : SplitConfigLines(text)) {
      std::string lower = LowerAscii(l);
      TrimTrailingSpaces(lower);
      written.insert(std::move(lower));
    }
    for (size_t k = 0; k < lines.size(); ++k) {
      int line = static_cast<int>(k) + 1;
      if (explained.count(line) || TrimSpaces(lines[k]).empty()) continue;
      std::string lower = LowerAscii(lines[k]);
      TrimTrailingSpaces(lower);
      if (written.count(lower) || OwnHeader(UpperAscii(lower))) continue;
      if (lower == KeyOf(kCdromKeys, &CdromEntry::driveLetter)) continue;  // saved as OFFLINE
      Add(line, "the reader ignores this line; the next save drops it");
    }
  }
};

}  // namespace

std::vector<ConfigProblem> CheckConfig(ConfigDocument& doc, const ConfigLines& lines, const ValueLines& from) {
  Checker c(doc, lines, from);
  c.Drives();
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
