#include "cli/config_json.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "cli/door_index.h"
#include "cli/value_forms.h"
#include "config/config_document.h"
#include "config/config_keys.h"
#include "config/config_lines.h"
#include "config/door_file.h"
#include "console/cp437.h"
#include "console/text.h"
#include "dos/dos_names.h"

namespace tarn {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr size_t kMaxInput = 16u << 20;  // far beyond the largest configuration
constexpr int kMaxDepth = 16;            // the shape needs four

// CP437 as the file holds it, UTF-8 for JSON: ASCII stays itself.
std::string ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;
    else
      AppendUtf8(out, b);
  }
  return out;
}

// How deep the text nests, strings skipped; stops counting past the limit.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > kMaxDepth) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string TypeName(const json& v) { return v.type_name(); }

struct Refusal {
  std::string text;
};

[[noreturn]] void Refuse(const std::string& place, const std::string& what) {
  throw Refusal{place + ": " + what};
}

// How a value must look, checked after it is turned into code page 437.
using Form = std::function<std::string(std::string_view)>;

Form Width(const FieldRule& rule) {
  return [&rule](std::string_view v) { return WidthForm(rule, v); };
}
Form Both(Form a, Form b) {
  return [a, b](std::string_view v) {
    std::string why = a(v);
    return why.empty() ? b(v) : why;
  };
}

// One member of a record: a text (or, where the value is a number, a whole
// number), as code page 437, in the form given.
// A value the file already holds passes as it is (a hand-edited file may
// hold more than a field takes, and a save writes it back whole); a new
// value must be in the form. `current` is null where every value must be.
std::string TakeText(const json& v, const std::string& place, const Form& form, bool number = false,
                     const std::string* current = nullptr) {
  std::string text;
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    for (size_t i = 0; i < s.size();) {
      char32_t u = NextUtf8(s, i);
      // A line break would split the value into lines of their own in the file.
      if (u == '\r' || u == '\n') Refuse(place, "holds a line break");
      int b = UnicodeToCp437(u);
      if (b < 0) Refuse(place, "holds a character that code page 437 lacks");
      text += static_cast<char>(b);
    }
  } else if (number && v.is_number_unsigned()) {
    text = std::to_string(v.get<uint64_t>());
  } else if (number && v.is_number_integer()) {
    text = std::to_string(v.get<int64_t>());
  } else {
    Refuse(place, std::string("expected ") + (number ? "a text or a whole number" : "a text") + ", found " +
                      TypeName(v));
  }
  if (current && text == *current) return text;
  if (std::string why = form(text); !why.empty()) Refuse(place, why);
  return text;
}

// One member of a record in the JSON: its name, the field it holds and the
// form a new value must have. Export and import walk the same tables.
template <typename Record>
struct Field {
  const char* name;
  std::string Record::*member;
  Form form;
  bool number = false;  // a whole number is taken as well as a text
};
template <typename Record>
using Fields = std::vector<Field<Record>>;

// A member typed (or read) into a field: no longer than the field's rule
// lets it be, then in the form `also` gives, if any.
template <typename Record>
Field<Record> Sized(const char* name, std::string Record::*member, Form also = nullptr, bool number = false) {
  Form width = Width(RuleOf(member));
  return {name, member, also ? Both(width, also) : width, number};
}

const Fields<SetupConfig>& BbsFields() {
  static const Fields<SetupConfig> f = {Sized("name", &SetupConfig::bbsName),
                                        {"type", &SetupConfig::bbsType, BbsTypeForm},
                                        Sized("data", &SetupConfig::bbsData, DropFileForm),
                                        Sized("version", &SetupConfig::bbsVersion),
                                        Sized("sysop", &SetupConfig::sysop)};
  return f;
}
const Fields<NodeEntry>& NodeFields() {
  static const Fields<NodeEntry> f = {Sized("path", &NodeEntry::path),
                                      {"baud", &NodeEntry::baud, BaudForm},
                                      {"lock", &NodeEntry::lock, LockForm},
                                      {"comport", &NodeEntry::comPort, ComPortForm, true}};
  return f;
}
const Fields<ComPortEntry>& ComPortFields() {
  static const Fields<ComPortEntry> f = {{"irq", &ComPortEntry::irq, IrqForm, true},
                                         {"base", &ComPortEntry::base, BaseForm}};
  return f;
}
const Fields<ProtocolEntry>& ProtocolFields() {
  static const Fields<ProtocolEntry> f = {Sized("type", &ProtocolEntry::type),
                                          {"menu_letter", &ProtocolEntry::menuLetter, MenuLetterForm},
                                          Sized("batch_name", &ProtocolEntry::batchName)};
  return f;
}
const Fields<CdromEntry>& CdromFields() {
  static const Fields<CdromEntry> f = {
      {"drive_letter", &CdromEntry::driveLetter,
       [](std::string_view v) { return v.empty() ? std::string() : DriveForm(v); }},
      Sized("name", &CdromEntry::name),
      Sized("type_file_path", &CdromEntry::typeFilePath),
      Sized("volume", &CdromEntry::volume),
      Sized("view_level", &CdromEntry::viewLevel, LevelForm, true),
      Sized("download_level", &CdromEntry::downloadLevel, LevelForm, true),
      {"type", &CdromEntry::type, DiskTypeForm}};
  return f;
}

// A record: an object holding exactly the members listed. Each field holds
// its current value until the new one is taken.
template <typename Record>
void TakeRecord(const json& v, const std::string& place, Record& rec, const Fields<Record>& fields) {
  if (!v.is_object()) Refuse(place, "expected an object, found " + TypeName(v));
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (const auto& f : fields) known |= it.key() == f.name;
    if (!known) Refuse(place + "." + it.key(), "not a member of this record");
  }
  for (const auto& f : fields) {
    auto it = v.find(f.name);
    if (it == v.end()) Refuse(place, std::string("missing \"") + f.name + "\"");
    std::string& target = rec.*f.member;
    target = TakeText(*it, place + "." + f.name, f.form, f.number, &target);
  }
}

template <typename Record>
ordered_json RecordJson(const Record& rec, const Fields<Record>& fields) {
  ordered_json o = ordered_json::object();
  for (const auto& f : fields) o[f.name] = ToUtf8(rec.*f.member);
  return o;
}

const json& TakeArray(const json& v, const std::string& place, size_t least, size_t most) {
  if (!v.is_array()) Refuse(place, "expected an array, found " + TypeName(v));
  if (v.size() < least || v.size() > most) {
    std::string range = least == most ? std::to_string(most) : std::to_string(least) + "-" + std::to_string(most);
    Refuse(place, std::to_string(v.size()) + " entries; the table takes " + range);
  }
  return v;
}

std::string At(const std::string& table, size_t i) { return table + "[" + std::to_string(i) + "]"; }

Form NoCheck() {
  return [](std::string_view) { return std::string(); };
}

// The door's current value of a setting, as its screen would show it.
std::string CurrentDoorValue(ConfigDocument& config, int door, const DoorSetting& s) {
  std::string value = s.defaultValue;
  LookUpDoorValue(config, config.cfg.doorTexts[door], s.key, value);
  ApplyDoorValueCase(s.key, value);
  return value;
}

void ImportDoors(ConfigDocument& config, SetupConfig& next, const json& doors) {
  if (!doors.is_object()) Refuse("doors", "expected an object, found " + TypeName(doors));
  DoorFileIndex dat(config);
  for (auto it = doors.begin(); it != doors.end(); ++it) {
    std::string place = "doors[\"" + it.key() + "\"]";
    std::string name = TakeText(json(it.key()), place, NoCheck());
    int door = 0;
    for (int d = 1; d <= std::min(config.cfg.doorCount, kMaxDoors) && !door; ++d)
      if (!TrimSpaces(name).empty() && DoorHeader(config.cfg.doorNames[d]) == DoorHeader(name)) door = d;
    if (!door) Refuse(place, "not a door TARNVIK.DAT lists");
    const json& given = *it;
    if (!given.is_object()) Refuse(place, "expected an object, found " + TypeName(given));

    const std::vector<DoorFileIndex::Section> sections = dat.Settings(config.cfg.doorNames[door]);
    std::map<std::string, std::string> values;
    for (auto kv = given.begin(); kv != given.end(); ++kv) {
      std::string keyPlace = place + "[\"" + kv.key() + "\"]";
      std::string key = TakeText(json(kv.key()), keyPlace, NoCheck());
      const DoorSetting* setting = nullptr;
      for (const DoorFileIndex::Section& sec : sections)
        for (const DoorSetting& s : sec.settings)
          if (s.key == key) setting = &s;
      if (!setting) Refuse(keyPlace, "not a setting of this door in TARNVIK.DAT");
      const std::string current = CurrentDoorValue(config, door, *setting);
      std::string value = TakeText(*kv, keyPlace, NoCheck());
      ApplyDoorValueCase(key, value);
      size_t limit = static_cast<size_t>(std::max(0, DoorInputLimit(setting->description)));
      if (value != current)
        if (std::string why = LengthForm(value, limit); !why.empty()) Refuse(keyPlace, why);
      values[key] = value;
    }
    // Unchanged values keep the saved section as it is, as any Done would.
    bool changed = config.cfg.doorTexts[door].empty();
    std::string text;
    for (const DoorFileIndex::Section& sec : sections) {
      text = sec.header + "\r\n";
      for (const DoorSetting& s : sec.settings) {
        std::string current = CurrentDoorValue(config, door, s);
        auto v = values.find(s.key);
        std::string value = v == values.end() ? current : v->second;
        changed |= value != current;
        text += s.key + value + "\r\n";
      }
    }
    if (changed && !sections.empty()) next.doorTexts[door] = text;
  }
}

void Import(ConfigDocument& config, SetupConfig& next, const json& doc) {
  if (!doc.is_object()) Refuse("(top)", "expected an object, found " + TypeName(doc));
  static const std::set<std::string> kTop = {"bbs",       "nodes",  "comports", "batch_directory",
                                             "protocols", "cdroms", "doors"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!kTop.count(it.key()))
      Refuse(it.key(), "not a member (bbs, nodes, comports, batch_directory, protocols, cdroms, doors)");

  if (auto it = doc.find("bbs"); it != doc.end())
    TakeRecord(*it, "bbs", next, BbsFields());

  if (auto it = doc.find("nodes"); it != doc.end()) {
    const json& nodes = TakeArray(*it, "nodes", 1, kMaxNodes);
    for (size_t i = 0; i < nodes.size(); ++i) TakeRecord(nodes[i], At("nodes", i), next.nodes[i + 1], NodeFields());
    // The count as the file wrote it, when it still says the same.
    if (TextToNumber(next.nodeCount) != static_cast<long>(nodes.size())) next.nodeCount = std::to_string(nodes.size());
  }

  if (auto it = doc.find("comports"); it != doc.end()) {
    const json& ports = TakeArray(*it, "comports", kMaxComPorts, kMaxComPorts);
    for (size_t i = 0; i < ports.size(); ++i)
      TakeRecord(ports[i], At("comports", i), next.comPorts[i + 1], ComPortFields());
  }

  if (auto it = doc.find("batch_directory"); it != doc.end())
    next.batchDirectory = TakeText(*it, "batch_directory", Width(RuleOf(&SetupConfig::batchDirectory)), false,
                                   &next.batchDirectory);

  if (auto it = doc.find("protocols"); it != doc.end()) {
    const json& list = TakeArray(*it, "protocols", 0, kMaxProtocols);
    std::map<std::string, size_t> letters;
    std::vector<bool> newLetter(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      ProtocolEntry& e = next.protocols[i + 1];
      const std::string before = e.menuLetter;
      TakeRecord(list[i], At("protocols", i), e, ProtocolFields());
      newLetter[i] = e.menuLetter != before;
    }
    for (size_t i = list.size() + 1; i <= kMaxProtocols; ++i) next.protocols[i] = {};
    // Two protocols on one letter: refused when the import makes it so.
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string& letter = next.protocols[i + 1].menuLetter;
      if (letter.empty()) continue;
      auto [l, fresh] = letters.emplace(letter, i);
      if (!fresh && (newLetter[i] || newLetter[l->second]))
        Refuse(At("protocols", i) + ".menu_letter", letter + " is " + At("protocols", l->second) + "'s too");
    }
  }

  if (auto it = doc.find("cdroms"); it != doc.end()) {
    const json& list = TakeArray(*it, "cdroms", 0, kMaxCdroms);
    for (size_t i = list.size() + 1; i <= kMaxCdroms; ++i) next.cdroms[i] = {};
    for (size_t i = 0; i < list.size(); ++i) {
      CdromEntry& e = next.cdroms[i + 1];
      std::string place = At("cdroms", i);
      TakeRecord(list[i], place, e, CdromFields());
      // The writer keeps only whole records: an incomplete one would vanish.
      for (auto [v, name] : {std::pair{&e.name, "name"}, {&e.typeFilePath, "type_file_path"},
                             {&e.viewLevel, "view_level"}, {&e.downloadLevel, "download_level"}, {&e.type, "type"}})
        if (v->empty()) Refuse(place + "." + name, "empty; a save keeps only whole records");
    }
    next.cdromCount = std::to_string(list.size());
  }

  if (auto it = doc.find("doors"); it != doc.end()) ImportDoors(config, next, *it);
}

}  // namespace

ordered_json ExportConfig(ConfigDocument& config) {
  const SetupConfig& c = config.cfg;
  ordered_json doc;
  doc["bbs"] = RecordJson(c, BbsFields());
  ordered_json nodes = ordered_json::array();
  long count = std::clamp<long>(TextToNumber(c.nodeCount), 0, kMaxNodes);
  for (long i = 1; i <= count; ++i) nodes.push_back(RecordJson(c.nodes[i], NodeFields()));
  doc["nodes"] = std::move(nodes);
  ordered_json ports = ordered_json::array();
  for (int i = 1; i <= kMaxComPorts; ++i) ports.push_back(RecordJson(c.comPorts[i], ComPortFields()));
  doc["comports"] = std::move(ports);
  doc["batch_directory"] = ToUtf8(c.batchDirectory);
  ordered_json protocols = ordered_json::array();
  for (int i = 1; i <= kMaxProtocols; ++i) protocols.push_back(RecordJson(c.protocols[i], ProtocolFields()));
  doc["protocols"] = std::move(protocols);
  ordered_json cdroms = ordered_json::array();
  long cds = std::clamp<long>(TextToNumber(c.cdromCount), 0, kMaxCdroms);
  for (long i = 1; i <= cds; ++i) cdroms.push_back(RecordJson(c.cdroms[i], CdromFields()));
  doc["cdroms"] = std::move(cdroms);
  ordered_json doors = ordered_json::object();
  DoorFileIndex dat(config);
  for (int d = 1; d <= std::min(c.doorCount, kMaxDoors); ++d) {
    if (c.doorTexts[d].empty()) continue;
    ordered_json settings = ordered_json::object();
    for (const DoorFileIndex::Section& sec : dat.Settings(c.doorNames[d]))
      for (const DoorSetting& s : sec.settings) {
        std::string value;
        if (LookUpInSection(c.doorTexts[d], s.key, value)) settings[ToUtf8(s.key)] = ToUtf8(value);
      }
    doors[ToUtf8(TrimSpaces(c.doorNames[d]))] = std::move(settings);
  }
  doc["doors"] = std::move(doors);
  return doc;
}

bool ImportConfig(ConfigDocument& config, std::string_view text, std::string* error) {
  if (text.size() > kMaxInput) {
    *error = "larger than " + std::to_string(kMaxInput >> 20) + " MiB; not a configuration";
    return false;
  }
  if (NestingDepth(text) > kMaxDepth) {
    *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels; not a configuration";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    size_t at = what.find("] ");
    *error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    return false;
  }
  SetupConfig next = config.cfg;
  try {
    Import(config, next, doc);
  } catch (const Refusal& r) {
    *error = r.text;
    return false;
  }
  config.cfg = std::move(next);
  return true;
}

}  // namespace tarn
