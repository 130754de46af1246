#include "config/config_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "config/config_file.h"
#include "config/config_keys.h"
#include "console/text.h"
#include "dos/dos_names.h"

namespace tarn {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool IsHeaderLine(std::string_view line) { return !line.empty() && line.front() == '['; }

bool IsSpacesOnly(std::string_view line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

// The value after `key` at `pos` in the original line, trailing spaces removed.
void TakeValue(std::string_view line, size_t pos, std::string& target) {
  target.assign(WithoutTrailingSpaces(line.substr(pos)));
}

// FindKeyValue with the lower-cased line already at hand; true when the
// line held the key.
bool FindKeyValueIn(std::string_view line, std::string_view lower, std::string_view key, std::string& target) {
  size_t p = lower.find(key);
  if (p == std::string_view::npos) return false;
  TakeValue(line, p + key.size(), target);
  return true;
}

constexpr std::array<std::string_view, 4> kOwnHeaders = {kBbsHeader, kBbsSetupHeader, kProtocolHeader,
                                                         kCdromHeader};

long Clamp(long v, long hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// What one line of the file is to the reader (and so to the writer).
enum class Role : uint8_t {
  Door,        // inside a door section: only the door pass looks at it
  Main,        // searched for BBS, node and COM port keys and the two headers
  Protocol,    // one of a protocol's three lines (field 0 type, 1 letter, 2 batch)
  CdromCount,  // the line after "[CDROMS]"
  Cdrom,       // one of a CD-ROM's seven lines
};

struct LineRole {
  Role role = Role::Main;
  uint8_t index = 0;  // protocol or CD-ROM number
  uint8_t field = 0;
  bool protocolHeader = false;
  bool cdromHeader = false;
};

// Walks the lines as the reader does. A protocol section runs from its header
// to the next header; within it a line holding a protocol key starts the next
// triple, so a stray line in between does not end the section. The lines of a
// protocol or CD-ROM record are taken by position but never across a header,
// a door section or the end of the file. `cdromCount` is the count before
// reading; the CD-ROM section updates it as the reader would.
std::vector<LineRole> Classify(const ConfigLines& lines, const std::vector<bool>& door, std::string cdromCount) {
  const size_t n = lines.size();
  std::vector<LineRole> roles(n);
  auto stops = [&](size_t k) { return k >= n || door[k] || IsHeaderLine(lines[k]); };
  bool protocolsOpen = false;
  int protocol = 1;
  size_t k = 0;
  while (k < n) {
    if (door[k]) {
      roles[k].role = Role::Door;
      protocolsOpen = false;
      ++k;
      continue;
    }
    const std::string& line = lines[k];
    if (IsHeaderLine(line)) protocolsOpen = false;
    std::string upper = UpperAscii(line);
    bool protocolLine = false;
    if (protocolsOpen && protocol <= kMaxProtocols) {
      std::string lower = LowerAscii(line);
      protocolLine = std::any_of(kProtocolKeys.begin(), kProtocolKeys.end(),
                                 [&](const auto& key) { return Contains(lower, key.key); });
    }
    if (protocolLine) {
      for (size_t f = 0; f < kProtocolKeys.size() && (f == 0 || !stops(k)); ++f, ++k)
        roles[k] = {Role::Protocol, static_cast<uint8_t>(protocol), static_cast<uint8_t>(f)};
      ++protocol;
      continue;
    }
    roles[k].role = Role::Main;
    if (Contains(upper, kProtocolHeader)) {
      roles[k].protocolHeader = true;
      protocolsOpen = true;
      protocol = 1;
    }
    if (Contains(upper, kCdromHeader)) {
      roles[k].cdromHeader = true;
      protocolsOpen = false;
      ++k;
      if (stops(k)) continue;
      roles[k].role = Role::CdromCount;
      std::string countLine = LowerAscii(lines[k]);
      FindKeyValueIn(countLine, countLine, kCdromCountKey, cdromCount);
      ++k;
      long count = Clamp(TextToNumber(cdromCount), kMaxCdroms);
      for (long cd = 1; cd <= count && !stops(k); ++cd)
        for (size_t f = 0; f < kCdromKeys.size() && !stops(k); ++f, ++k)
          roles[k] = {Role::Cdrom, static_cast<uint8_t>(cd), static_cast<uint8_t>(f)};
      continue;
    }
    ++k;
  }
  return roles;
}

// Canonical decimal 1..limit right at `p` (no leading zero); returns the
// number and moves p past the digits, or 0.
int NumberAt(std::string_view s, size_t& p, int limit) {
  size_t q = p;
  while (q < s.size() && s[q] >= '0' && s[q] <= '9' && q - p < 3) ++q;
  if (q == p || s[p] == '0' || (q < s.size() && s[q] >= '0' && s[q] <= '9')) return 0;
  int v = 0;
  for (size_t i = p; i < q; ++i) v = v * 10 + (s[i] - '0');
  if (v > limit) return 0;
  p = q;
  return v;
}

// Calls fn(N, key index, where the value starts) for every key prefix + N +
// suffix of `keys` in the lower-cased line, N from 1 to `limit`.
template <typename Record, size_t K, typename Fn>
void ForEachNumberedKey(std::string_view lower, std::string_view prefix, int limit,
                        const std::array<ConfigKey<Record>, K>& keys, Fn&& fn) {
  for (size_t at = lower.find(prefix); at != std::string_view::npos; at = lower.find(prefix, at + 1)) {
    size_t p = at + prefix.size();
    int n = NumberAt(lower, p, limit);
    if (n == 0) continue;
    for (size_t f = 0; f < K; ++f) {
      std::string_view suffix = keys[f].key;
      if (lower.substr(p, suffix.size()) != suffix) continue;
      fn(n, f, p + suffix.size());
      break;
    }
  }
}

// Every key prefix + N + suffix of `keys` in the line, N from 1 to `limit`,
// into field `member` of entries[N]; taken(N, key index) for each. Each full
// key is taken from its first occurrence, as FindKeyValue would, but in one
// sweep over the line.
template <typename Record, size_t K, typename Entries, typename Taken>
void ApplyNumberedKeys(std::string_view line, std::string_view lower, std::string_view prefix, int limit,
                       const std::array<ConfigKey<Record>, K>& keys, Entries& entries, Taken&& taken) {
  std::vector<std::pair<int, size_t>> done;  // (record, key) already set from this line
  ForEachNumberedKey(lower, prefix, limit, keys, [&](int n, size_t f, size_t value) {
    std::pair<int, size_t> id{n, f};
    if (std::find(done.begin(), done.end(), id) != done.end()) return;
    done.push_back(id);
    TakeValue(line, value, entries[static_cast<size_t>(n)].*keys[f].member);
    taken(n, f);
  });
}

template <typename Record, size_t K>
bool HoldsAnyKey(std::string_view lower, const std::array<ConfigKey<Record>, K>& keys) {
  return std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return Contains(lower, k.key); });
}

// Whether a line outside the door sections holds a key or header of the
// program's own, which a save writes from memory: else it is the sysop's
// (a comment, a note, a key a door documents) and stays where it stood.
bool HoldsProgramKey(std::string_view line, std::string_view lower) {
  bool numbered = false;
  ForEachNumberedKey(lower, kNodePrefix, kMaxNodes, kNodeKeys, [&](int, size_t, size_t) { numbered = true; });
  ForEachNumberedKey(lower, kComPortPrefix, kMaxComPorts, kComPortKeys, [&](int, size_t, size_t) { numbered = true; });
  std::string upper = UpperAscii(line);
  return numbered || HoldsAnyKey(lower, kBbsKeys) || HoldsAnyKey(lower, kProtocolKeys) ||
         HoldsAnyKey(lower, kCdromKeys) || Contains(lower, kCdromCountKey) ||
         HoldsOwnHeader(upper);
}

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::vector<std::string> DoorHeaders(const SetupConfig& cfg) {
  std::vector<std::string> out;
  int count = static_cast<int>(Clamp(cfg.doorCount, kMaxDoors));
  for (int i = 1; i <= count; ++i) out.push_back(DoorHeader(cfg.doorNames[i]));
  return out;
}

// The door pass for one header over the door section headers: the section of
// the last header that matches (a header that ends a taken section is not
// itself compared). Returns the index of the header line, or npos.
size_t FindSectionStart(const std::vector<size_t>& headers, const std::vector<std::string>& upperHeaders,
                        std::string_view header) {
  size_t found = std::string::npos;
  for (size_t j = 0; j < headers.size(); ++j) {
    if (upperHeaders[j] != header) continue;
    found = headers[j];
    ++j;  // the line that ends this section
  }
  return found;
}

struct DoorIndex {
  std::vector<size_t> headers;       // lines beginning with "[" inside door sections
  std::vector<std::string> upper;    // their upper-cased text
};

DoorIndex IndexDoorHeaders(const ConfigLines& lines, const std::vector<bool>& door) {
  DoorIndex ix;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (!IsHeaderLine(lines[k])) continue;
    // A program header ends a door section too; it is never a door's.
    ix.headers.push_back(k);
    ix.upper.push_back(door[k] ? UpperAscii(lines[k]) : std::string());
  }
  return ix;
}

// FindSectionStart for every header at once: the last place where each
// starts a section; a header right after a start of its own is that
// section's end, not a start.
std::unordered_map<std::string_view, size_t> SectionStarts(const DoorIndex& ix) {
  std::unordered_map<std::string_view, size_t> last;  // header -> the index in ix of its last start
  for (size_t j = 0; j < ix.headers.size(); ++j) {
    if (ix.upper[j].empty()) continue;
    auto [it, fresh] = last.try_emplace(ix.upper[j], j);
    if (!fresh && it->second + 1 != j) it->second = j;
  }
  for (auto& [header, j] : last) j = ix.headers[j];
  return last;
}

// Each line of the section whose header is at `start`, the header first, up
// to the next header, empty lines passed over.
template <typename Take>
void ForSectionLine(const ConfigLines& lines, size_t start, Take take) {
  take(lines[start]);
  for (size_t k = start + 1; k < lines.size() && !IsHeaderLine(lines[k]); ++k)
    if (!lines[k].empty()) take(lines[k]);
}

void SectionLines(const ConfigLines& lines, size_t start, ConfigLines& out) {
  out.clear();
  ForSectionLine(lines, start, [&](const std::string& l) { out.push_back(l); });
}

void AddLine(std::string& out, std::string_view a, std::string_view b = {}) {
  out.append(a);
  out.append(b);
  out.append(kCrLf);
}

// The section at `start` as a door's text: its lines, each ended in CR LF.
std::string SectionText(const ConfigLines& lines, size_t start) {
  size_t size = 0;
  ForSectionLine(lines, start, [&](const std::string& l) { size += l.size() + kCrLf.size(); });
  std::string text;
  text.reserve(size);
  ForSectionLine(lines, start, [&](const std::string& l) { AddLine(text, l); });
  return text;
}

void WriteNodeBlock(std::string& out, const SetupConfig& cfg) {
  AddLine(out, kNodeCountKey, cfg.nodeCount);
  int count = static_cast<int>(Clamp(TextToNumber(cfg.nodeCount), kMaxNodes));
  for (int n = 1; n <= count; ++n)
    for (const auto& key : kNodeKeys) AddLine(out, NumberedKey(kNodePrefix, n, key.key), cfg.nodes[n].*key.member);
  for (int n = 1; n <= kMaxComPorts; ++n)
    for (const auto& key : kComPortKeys)
      AddLine(out, NumberedKey(kComPortPrefix, n, key.key), cfg.comPorts[n].*key.member);
}

void WriteProtocolBlock(std::string& out, const SetupConfig& cfg) {
  AddLine(out, "");
  AddLine(out, kProtocolHeader);
  for (int i = 1; i <= kMaxProtocols; ++i)
    for (const auto& key : kProtocolKeys) {
      const std::string& value = cfg.protocols[i].*key.member;
      if (key.member == &ProtocolEntry::batchName)
        AddLine(out, key.key, cfg.batchDirectory + "\\" + value);
      else
        AddLine(out, key.key, value);
    }
}

void WriteCdromBlock(std::string& out, SetupConfig& cfg) {
  PrepareCdromSection(cfg);
  AddLine(out, "");
  AddLine(out, kCdromHeader);
  AddLine(out, kCdromCountKey, cfg.cdromCount);
  for (int n = 1; n <= kMaxCdroms; ++n) {
    const CdromEntry& e = cfg.cdroms[n];
    if (!CompleteCdrom(e)) continue;
    for (const auto& key : kCdromKeys) AddLine(out, key.key, e.*key.member);
  }
}

}  // namespace

void FindKeyValue(std::string_view line, std::string_view key, std::string& target) {
  FindKeyValueIn(line, LowerAscii(line), key, target);
}

std::vector<std::string_view> SplitLineViews(std::string_view bytes) {
  std::vector<std::string_view> lines;
  ForEachLineView(bytes, [&](std::string_view l) { lines.push_back(l); });
  return lines;
}

LineEndCount CountLineEnds(std::string_view bytes) {
  LineEndCount n;
  int line = 0;
  ForEachLineView(bytes, [&](std::string_view l) {
    ++line;
    const size_t end = static_cast<size_t>(l.data() - bytes.data()) + l.size();
    if (end >= bytes.size()) return;  // a last line without an end
    if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      ++n.crlf;
      return;
    }
    (bytes[end] == '\n' ? n.lf : n.cr) += 1;
    if (!n.firstOther) n.firstOther = line;
  });
  return n;
}

ConfigLines SplitConfigLines(std::string_view bytes) {
  const std::vector<std::string_view> views = SplitLineViews(bytes);
  return ConfigLines(views.begin(), views.end());
}

std::string_view WithoutEndOfText(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  return bytes;
}

ConfigLines DefaultConfigLines(char drive) {
  const std::string d(1, drive);
  return {
      "[BBS]",
      "bbs name=",
      "bbs type=GAP",
      "bbs data=DOOR.SYS",
      "bbs version=6/S",
      "sysop=",
      "nodes=1",
      "node1=",
      "node1 baud=AUTO",
      "node1 lock=NO LOCK",
      "node1 comport=1",
      "comport1 irq=4",
      "comport1 base=03F8",
      "comport2 irq=3",
      "comport2 base=02F8",
      "comport3 irq=4",
      "comport3 base=03E8",
      "comport4 irq=3",
      "comport4 base=02E8",
      "[External Protocols]",
      "protocol type=Xmodem",
      "protocol menu letter=X",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTSX.BAT",
      "protocol type=Xmodem 1K",
      "protocol menu letter=1",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTS1.BAT",
      "protocol type=Xmodem 1K-G",
      "protocol menu letter=F",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTSF.BAT",
      "protocol type=Ymodem-G",
      "protocol menu letter=G",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTSG.BAT",
      "protocol type=Zmodem",
      "protocol menu letter=Z",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTSZ.BAT",
      "protocol type=HS-Link",
      "protocol menu letter=H",
      "protocol batchname=" + d + ":\\TARNVIK\\EXTSH.BAT",
      "[CDROMS]",
      "cdroms=0",
      " ",
  };
}

bool HoldsOwnHeader(std::string_view upper) {
  return std::any_of(kOwnHeaders.begin(), kOwnHeaders.end(), [&](std::string_view h) { return Contains(upper, h); });
}

std::string DoorHeader(std::string_view doorName) {
  const std::string_view name = TrimSpaces(doorName);
  std::string header;
  header.reserve(name.size() + 2);
  header += '[';
  for (char c : name) header += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  header += ']';
  return header;
}

std::vector<bool> DoorSectionLines(const ConfigLines& lines, const SetupConfig& cfg) {
  std::vector<std::string> doorList = DoorHeaders(cfg);
  std::unordered_set<std::string> doors(doorList.begin(), doorList.end());
  std::vector<bool> door(lines.size(), false);
  bool doorArea = false;  // past the single-space line
  bool cdromsSeen = false;
  bool inDoor = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (IsSpacesOnly(line)) doorArea = true;
    if (IsHeaderLine(line)) {
      std::string upper = UpperAscii(line);
      bool own = HoldsOwnHeader(upper);
      bool listed = doors.count(upper) != 0;
      // An editor that strips trailing blanks leaves an empty line where the
      // single space stood: then the first header after the CD-ROM section
      // that is not the program's own opens the door area.
      if (cdromsSeen && !own) doorArea = true;
      // Before the door area only a listed door's header opens a door
      // section: a hand-added header there must not hide the BBS lines
      // after it. In the door area every header but the program's own is a
      // door's, and a listed door's even when it looks like one of them.
      inDoor = doorArea ? (listed || !own) : (listed && !own);
      if (!inDoor && Contains(upper, kCdromHeader)) cdromsSeen = true;
    }
    door[k] = inDoor;
  }
  return door;
}

bool CompleteCdrom(const CdromEntry& e) {
  return !e.name.empty() && !e.typeFilePath.empty() && !e.viewLevel.empty() && !e.downloadLevel.empty() &&
         !e.type.empty();
}

namespace {

// A protocol section's batch files are written as whole paths: the directory
// goes to batchDirectory, the protocols keep the names. Done where each
// section ends, so a later section's directory is its own.
void SplitBatchNames(SetupConfig& cfg) {
  for (int i = 1; i <= kMaxProtocols; ++i) {
    std::string& name = cfg.protocols[i].batchName;
    size_t slash = name.rfind('\\');
    if (slash == std::string::npos) continue;
    cfg.batchDirectory = UpperAscii(std::string_view(name).substr(0, slash));
    name = UpperAscii(std::string_view(name).substr(slash + 1));
  }
}

// The values of one line outside the door sections, taken by its role; `at`
// learns the line number of each.
void ReadValueLine(SetupConfig& cfg, const std::string& line, const LineRole& r, int lineNumber, ValueLines& at) {
  switch (r.role) {
    case Role::Door: break;
    case Role::Main: {
      std::string lower = LowerAscii(line);
      for (size_t f = 0; f < kBbsKeys.size(); ++f)
        if (FindKeyValueIn(line, lower, kBbsKeys[f].key, cfg.*kBbsKeys[f].member)) at.bbs[f] = lineNumber;
      ApplyNumberedKeys(line, lower, kComPortPrefix, kMaxComPorts, kComPortKeys, cfg.comPorts,
                        [&](int n, size_t f) { at.comPort[n][f] = lineNumber; });
      ApplyNumberedKeys(line, lower, kNodePrefix, static_cast<int>(Clamp(TextToNumber(cfg.nodeCount), kMaxNodes)),
                        kNodeKeys, cfg.nodes, [&](int n, size_t f) { at.node[n][f] = lineNumber; });
      break;
    }
    case Role::Protocol: {
      // The name as written; the menu letter and the batch file in capitals.
      const auto& key = kProtocolKeys[r.field];
      FindKeyValue(r.field == 0 ? line : UpperAscii(line), key.key, cfg.protocols[r.index].*key.member);
      at.protocol[r.index][r.field] = lineNumber;
      break;
    }
    case Role::CdromCount:
      FindKeyValue(LowerAscii(line), kCdromCountKey, cfg.cdromCount);
      at.cdromCount = lineNumber;
      break;
    case Role::Cdrom: {
      const auto& key = kCdromKeys[r.field];
      FindKeyValue(line, key.key, cfg.cdroms[r.index].*key.member);
      at.cdrom[r.index][r.field] = lineNumber;
      break;
    }
  }
}

// The whole text of each listed door's section, empty lines dropped.
void ReadDoorTexts(SetupConfig& cfg, const ConfigLines& lines, const std::vector<bool>& door) {
  const DoorIndex ix = IndexDoorHeaders(lines, door);
  const std::unordered_map<std::string_view, size_t> starts = SectionStarts(ix);
  std::vector<std::string> headers = DoorHeaders(cfg);
  for (size_t i = 0; i < headers.size(); ++i)
    if (auto it = starts.find(headers[i]); it != starts.end()) cfg.doorTexts[i + 1] = SectionText(lines, it->second);
}

// The sections of doors the list does not name, among the door section
// lines `door` marks.
std::vector<std::string> UnlistedDoorTexts(const SetupConfig& cfg, const ConfigLines& lines,
                                           const std::vector<bool>& door) {
  std::vector<std::string> listed = DoorHeaders(cfg);
  std::unordered_set<std::string> listedSet(listed.begin(), listed.end());
  std::vector<std::string> texts;
  for (size_t k = 0; k < lines.size(); ++k)
    if (door[k] && IsHeaderLine(lines[k]) && !listedSet.count(UpperAscii(lines[k])))
      texts.push_back(SectionText(lines, k));
  return texts;
}

}  // namespace

void ReadConfigLines(SetupConfig& cfg, const ConfigLines& lines, ValueLines* from) {
  ValueLines unused;
  ValueLines& at = from ? *from : unused;
  at = ValueLines();
  cfg.nodeCount = "1";
  std::vector<bool> door = DoorSectionLines(lines, cfg);
  std::vector<LineRole> roles = Classify(lines, door, cfg.cdromCount);
  bool protocolsToSplit = false;  // a protocol section is open
  for (size_t k = 0; k < lines.size(); ++k) {
    const LineRole& r = roles[k];
    if (protocolsToSplit && (door[k] || IsHeaderLine(lines[k]) || r.protocolHeader)) {
      SplitBatchNames(cfg);
      protocolsToSplit = false;
    }
    ReadValueLine(cfg, lines[k], r, static_cast<int>(k) + 1, at);
    protocolsToSplit |= r.protocolHeader;
  }
  if (protocolsToSplit) SplitBatchNames(cfg);
  ReadDoorTexts(cfg, lines, door);
  at.doorLines = std::move(door);
}

bool FindDoorSection(const ConfigLines& lines, const SetupConfig& cfg, std::string_view doorName,
                     ConfigLines& section) {
  std::vector<bool> door = DoorSectionLines(lines, cfg);
  DoorIndex ix = IndexDoorHeaders(lines, door);
  size_t start = FindSectionStart(ix.headers, ix.upper, DoorHeader(doorName));
  if (start == std::string::npos) return false;
  SectionLines(lines, start, section);
  return true;
}

void PrepareCdromSection(SetupConfig& cfg) {
  int complete = 0;
  for (int n = 1; n <= kMaxCdroms; ++n) {
    CdromEntry& e = cfg.cdroms[n];
    if (e.driveLetter.empty()) e.driveLetter = "OFFLINE";
    if (CompleteCdrom(e)) ++complete;
  }
  cfg.cdromCount = std::to_string(complete);
}

std::string BuildConfigText(SetupConfig& cfg, const ConfigLines& old) {
  return BuildConfigText(cfg, old, DoorSectionLines(old, cfg));
}

std::string BuildConfigText(SetupConfig& cfg, const ConfigLines& old, const std::vector<bool>& door) {
  std::vector<LineRole> roles = Classify(old, door, std::string());
  // Only the main lines are written from: their places, each in lower case.
  std::vector<size_t> mains;
  std::vector<std::string> lowered;
  for (size_t k = 0; k < old.size(); ++k)
    if (roles[k].role == Role::Main) {
      mains.push_back(k);
      lowered.push_back(LowerAscii(old[k]));
    }

  // What a save writes, in the default file's order: the five BBS values,
  // the node block (at "nodes="), the protocols, the CD-ROMs. Each the old
  // file lacks goes after the nearest one before it that the file has, so
  // a value given is never left unwritten.
  constexpr size_t kProtocolsItem = kBbsKeys.size(), kCdromsItem = kBbsKeys.size() + 1, kItems = kBbsKeys.size() + 2;
  constexpr size_t kNowhere = std::string::npos;
  std::array<size_t, kItems> first;  // the first main line of each item
  first.fill(kNowhere);
  for (size_t m = mains.size(); m-- > 0;) {
    const LineRole& r = roles[mains[m]];
    for (size_t f = 0; f < kBbsKeys.size(); ++f)
      if (Contains(lowered[m], kBbsKeys[f].key)) first[f] = m;
    if (r.protocolHeader) first[kProtocolsItem] = m;
    if (r.cdromHeader) first[kCdromsItem] = m;
  }
  std::vector<size_t> atStart;                       // items missing before any the file has
  std::vector<std::vector<size_t>> after(mains.size());  // items missing, by the main line they follow
  size_t anchor = kNowhere;
  for (size_t item = 0; item < kItems; ++item) {
    if (first[item] != kNowhere) anchor = first[item];
    else (anchor == kNowhere ? atStart : after[anchor]).push_back(item);
  }

  std::string out;
  out.reserve(64 * 1024);
  auto write = [&](size_t item) {
    if (item == kProtocolsItem) return WriteProtocolBlock(out, cfg);
    if (item == kCdromsItem) return WriteCdromBlock(out, cfg);
    if (kBbsKeys[item].key == kNodeCountKey) return WriteNodeBlock(out, cfg);
    AddLine(out, kBbsKeys[item].key, cfg.*kBbsKeys[item].member);
  };
  AddLine(out, kBbsSetupHeader);
  for (size_t item : atStart) write(item);
  for (size_t m = 0; m < mains.size(); ++m) {
    const size_t k = mains[m];
    const LineRole& r = roles[k];
    const std::string& lower = lowered[m];
    for (size_t f = 0; f < kBbsKeys.size(); ++f)
      if (Contains(lower, kBbsKeys[f].key)) write(f);
    if (r.protocolHeader) write(kProtocolsItem);
    if (r.cdromHeader) write(kCdromsItem);
    // The sysop's own line, where it stood; blank lines are the layout's.
    if (!IsBlank(old[k]) && !HoldsProgramKey(old[k], lower)) AddLine(out, old[k]);
    for (size_t item : after[m]) write(item);
  }
  AddLine(out, " ");
  for (int i = 1; i <= kMaxDoorTexts; ++i)
    if (!cfg.doorTexts[i].empty()) AddLine(out, cfg.doorTexts[i]);
  // Sections of doors TARNVIK.DAT does not list (taken out, past its limit,
  // an older list) are those doors' own data: kept, in their old order.
  std::vector<std::string> fromOld;
  if (!cfg.unlistedDoorTexts) fromOld = UnlistedDoorTexts(cfg, old, door);
  for (const std::string& text : cfg.unlistedDoorTexts ? *cfg.unlistedDoorTexts : fromOld) AddLine(out, text);
  return out;
}

std::vector<std::string> UnlistedDoorTexts(const SetupConfig& cfg, const ConfigLines& lines) {
  return UnlistedDoorTexts(cfg, lines, DoorSectionLines(lines, cfg));
}

}  // namespace tarn
