#include "cli/config_json.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/batch_config.h"
#include "cli/door_index.h"
#include "cli/value_forms.h"
#include "config/config_document.h"
#include "config/config_keys.h"
#include "config/config_lines.h"
#include "config/door_file.h"
#include "console/cp437.h"
#include "console/text.h"
#include "dos/dos_names.h"
#include "screens/node_fields.h"

namespace tarn {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr size_t kMaxDepth = 16;         // the shape needs four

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

// "line 2, column 7" of a byte offset into the text.
std::string PlaceIn(std::string_view text, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser's events built into a document, as nlohmann's own DOM parser
// does, but refusing what that one lets through: a member given twice in one
// object (it keeps the last without a word), nesting deeper than any
// configuration, and numbers beyond a double (it throws for those). Every
// fault is kept as a message naming its place.
class StrictDocument : public json::json_sax_t {
 public:
  explicit StrictDocument(std::string_view text) : text_(text) {}

  json root;
  std::string error;

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(v); }
  bool number_integer(number_integer_t v) override { return Value(v); }
  bool number_unsigned(number_unsigned_t v) override { return Value(v); }
  bool number_float(number_float_t v, const string_t&) override { return Value(v); }
  bool string(string_t& v) override { return Value(std::move(v)); }
  bool binary(binary_t&) override { return Fail("not valid JSON: binary data"); }

  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& k) override {
    json& object = *stack_.back();
    if (object.contains(k)) return Fail(Path() + ": member \"" + k + "\" given twice");
    member_ = &object[k];
    path_.back() = "." + k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t position, const std::string& token, const json::exception& ex) override {
    if (!error.empty()) return false;
    std::string what = ex.what();
    if (ex.id == 406) {  // a number no double holds: 1e400
      error = "not valid JSON: parse error at " + PlaceIn(text_, position - std::min(position, token.size())) +
              ": the number " + token + " is out of range";
    } else {
      size_t at = what.find("] ");
      error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    }
    return false;
  }

 private:
  // Where the next value goes: the document, the member just named or the
  // end of the array open.
  json* Slot() {
    if (stack_.empty()) return &root;
    json& top = *stack_.back();
    if (top.is_object()) return member_;
    path_.back() = "[" + std::to_string(top.size()) + "]";
    top.push_back(nullptr);
    return &top.back();
  }
  bool Value(json v) {
    *Slot() = std::move(v);
    return true;
  }
  bool Open(json empty) {
    if (stack_.size() >= kMaxDepth)
      return Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels; not a configuration");
    json* slot = Slot();
    *slot = std::move(empty);
    stack_.push_back(slot);
    path_.emplace_back();
    return true;
  }
  bool Close() {
    stack_.pop_back();
    path_.pop_back();
    return true;
  }
  std::string Path() const {
    std::string p;
    for (size_t i = 0; i + 1 < path_.size(); ++i) p += path_[i];
    if (!p.empty() && p[0] == '.') p.erase(0, 1);
    return p.empty() ? "(top)" : p;
  }
  bool Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return false;
  }

  std::string_view text_;
  std::vector<json*> stack_;
  std::vector<std::string> path_;  // ".name" or "[3]" per open level
  json* member_ = nullptr;
};

std::string TypeName(const json& v) { return v.type_name(); }

struct Refusal {
  std::string text;
};

[[noreturn]] void Refuse(const std::string& place, const std::string& what) {
  throw Refusal{place + ": " + what};
}

// The text of a JSON string in code page 437. Line breaks would split the
// value into lines of their own in the file.
std::string Cp437Of(const json& v, const std::string& place) {
  const std::string& s = v.get_ref<const std::string&>();
  std::string text;
  for (size_t i = 0; i < s.size();) {
    char32_t u = NextUtf8(s, i);
    if (u == '\r' || u == '\n') Refuse(place, "holds a line break");
    int b = u == 0x7F ? 0x7F : UnicodeToCp437(u);
    if (b < 0) Refuse(place, "holds a character that code page 437 lacks");
    text += static_cast<char>(b);
  }
  return text;
}

// A control byte reaches the doors' callers (ESC), ends a DOS text file
// (Ctrl-Z) or breaks the line: no screen stores one.
void RefuseControl(const std::string& place, std::string_view text) {
  if (std::string why = ControlForm(text); !why.empty()) Refuse(place, why);
}

// How a value must look, checked after it is stored the screen's way.
using Form = std::function<std::string(std::string_view)>;
// How the screen stores a value: the field's case, a node path's drop file.
using Store = std::function<std::string(std::string, const SetupConfig& next)>;

// One member of a record: a text (or, where the value is a number, a whole
// number), as code page 437 without the trailing spaces the reader would
// drop, stored as its screen stores it, then in the form given. The value
// the file already holds passes as it is (a hand-edited file may hold more
// than a field takes, and a save writes it back whole); a new value must be
// in the form. `current` is null where every value must be.
std::string TakeText(const json& v, const std::string& place, const Form& form, bool number,
                     const std::string* current, const Store& store = nullptr, const SetupConfig* next = nullptr,
                     const Store& finish = nullptr) {
  std::string text;
  if (v.is_string()) {
    text = Cp437Of(v, place);
  } else if (number && v.is_number_unsigned()) {
    text = std::to_string(v.get<uint64_t>());
  } else if (number && v.is_number_integer()) {
    text = std::to_string(v.get<int64_t>());
  } else {
    Refuse(place, std::string("expected ") + (number ? "a text or a whole number" : "a text") + ", found " +
                      TypeName(v));
  }
  TrimTrailingSpaces(text);
  // The value the file holds, as it holds it or as the screen would store it.
  if (current && text == *current) return text;
  if (store) text = store(std::move(text), *next);
  if (current && text == *current) return text;
  RefuseControl(place, text);
  if (form)
    if (std::string why = form(text); !why.empty()) Refuse(place, why);
  return finish ? finish(std::move(text), *next) : text;
}

// One member of a record in the JSON: its name, the field it holds, how the
// screen stores it and the form a new value must have. Export and import
// walk the same tables.
template <typename Record>
struct Field {
  const char* name;
  std::string Record::*member;
  Form form;
  bool number = false;  // a whole number is taken as well as a text
  Store store = nullptr;   // as the editor stores what is typed
  Store finish = nullptr;  // what the screen does with the value then
};
template <typename Record>
using Fields = std::vector<Field<Record>>;

Form Width(const FieldRule& rule) {
  return [&rule](std::string_view v) { return WidthForm(rule, v); };
}
Form Both(Form a, Form b) {
  return [a, b](std::string_view v) {
    std::string why = a(v);
    return why.empty() ? b(v) : why;
  };
}
Store CaseOf(const FieldRule& rule) {
  return [&rule](std::string v, const SetupConfig&) { return StoredText(rule, v); };
}

// A member typed into a field: stored in the field's case, no longer than
// its rule lets it be, then in the form `also` gives, if any.
template <typename Record>
Field<Record> Typed(const char* name, std::string Record::*member, Form also = nullptr, bool number = false) {
  const FieldRule& rule = RuleOf(member);
  Form width = Width(rule);
  return {name, member, also ? Both(width, also) : width, number, CaseOf(rule)};
}

const Fields<SetupConfig>& BbsFields() {
  static const Fields<SetupConfig> f = {Typed("name", &SetupConfig::bbsName),
                                        {"type", &SetupConfig::bbsType, BbsTypeForm},
                                        Typed("data", &SetupConfig::bbsData, DropFileForm),
                                        Typed("version", &SetupConfig::bbsVersion),
                                        Typed("sysop", &SetupConfig::sysop)};
  return f;
}
const Fields<NodeEntry>& NodeFields() {
  static const Fields<NodeEntry> f = [] {
    Field<NodeEntry> path = Typed("path", &NodeEntry::path);
    // The screen names the drop file in the typed path, the one the BBS values give.
    path.finish = [](std::string v, const SetupConfig& next) { return WithDropFile(std::move(v), next.bbsData); };
    return Fields<NodeEntry>{path,
                             {"baud", &NodeEntry::baud, BaudForm},
                             {"lock", &NodeEntry::lock, LockForm},
                             {"comport", &NodeEntry::comPort, ComPortForm, true}};
  }();
  return f;
}
const Fields<ComPortEntry>& ComPortFields() {
  static const Fields<ComPortEntry> f = {{"irq", &ComPortEntry::irq, IrqForm, true},
                                         Typed("base", &ComPortEntry::base, BaseForm)};
  return f;
}
const Fields<ProtocolEntry>& ProtocolFields() {
  static const Fields<ProtocolEntry> f = {Typed("type", &ProtocolEntry::type),
                                          Typed("menu_letter", &ProtocolEntry::menuLetter, MenuLetterForm),
                                          Typed("batch_name", &ProtocolEntry::batchName)};
  return f;
}
const Fields<CdromEntry>& CdromFields() {
  static const Fields<CdromEntry> f = {
      // A letter as the field stores it, or the writer's OFFLINE.
      {"drive_letter", &CdromEntry::driveLetter,
       [](std::string_view v) { return v.empty() ? std::string() : DriveForm(v); }, false,
       CaseOf(RuleOf(&CdromEntry::driveLetter))},
      Typed("name", &CdromEntry::name),
      Typed("type_file_path", &CdromEntry::typeFilePath),
      Typed("volume", &CdromEntry::volume),
      Typed("view_level", &CdromEntry::viewLevel, LevelForm, true),
      Typed("download_level", &CdromEntry::downloadLevel, LevelForm, true),
      {"type", &CdromEntry::type, DiskTypeForm}};
  return f;
}

// A record: an object of members listed. Members left out keep the values
// the record holds; each field holds its current value until the new one is
// taken.
template <typename Record>
void TakeRecord(const json& v, const std::string& place, Record& rec, const Fields<Record>& fields,
                const SetupConfig& next) {
  if (!v.is_object()) Refuse(place, "expected an object, found " + TypeName(v));
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    for (const auto& f : fields) known |= it.key() == f.name;
    if (!known) Refuse(place + "." + it.key(), "not a member of this record");
  }
  for (const auto& f : fields) {
    auto it = v.find(f.name);
    if (it == v.end()) continue;
    std::string& target = rec.*f.member;
    target = TakeText(*it, place + "." + f.name, f.form, f.number, &target, f.store, &next, f.finish);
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

std::string Text(const json& v, const std::string& place) {
  if (!v.is_string()) Refuse(place, "expected a text, found " + TypeName(v));
  return Cp437Of(v, place);
}

// The listed door a name or a header names; 0 for none.
int ListedDoor(const SetupConfig& cfg, const std::string& header) {
  for (int d = 1; d <= std::min(cfg.doorCount, kMaxDoors); ++d)
    if (!TrimSpaces(cfg.doorNames[d]).empty() && DoorHeader(cfg.doorNames[d]) == header) return d;
  return 0;
}

// Sections of doors TARNVIK.DAT does not list, line by line, saved in place
// of the file's. One whose door the list names here is that door's saved
// section, as it would be read from the file.
void ImportUnlisted(SetupConfig& next, const json& list) {
  const json& sections = TakeArray(list, "unlisted_doors", 0, kMaxDoorTexts);
  std::vector<std::string> texts;
  for (size_t i = 0; i < sections.size(); ++i) {
    const std::string place = At("unlisted_doors", i);
    const json& s = sections[i];
    if (!s.is_object()) Refuse(place, "expected an object, found " + TypeName(s));
    for (auto it = s.begin(); it != s.end(); ++it)
      if (it.key() != "header" && it.key() != "lines") Refuse(place + "." + it.key(), "not a member of this record");
    auto header = s.find("header");
    if (header == s.end()) Refuse(place, "missing \"header\"");
    std::string head = Text(*header, place + ".header");
    RefuseControl(place + ".header", head);
    std::string upper = UpperAscii(head);
    if (head.size() < 3 || head.front() != '[' || head.back() != ']')
      Refuse(place + ".header", head + " is not a section header ([name])");
    if (HoldsOwnHeader(upper)) Refuse(place + ".header", head + " is the program's own section");
    std::string text = head + "\r\n";
    if (auto lines = s.find("lines"); lines != s.end()) {
      if (!lines->is_array()) Refuse(place + ".lines", "expected an array, found " + TypeName(*lines));
      for (size_t k = 0; k < lines->size(); ++k) {
        const std::string at = At(place + ".lines", k);
        std::string line = Text((*lines)[k], at);
        RefuseControl(at, line);
        if (!line.empty() && line[0] == '[') Refuse(at, "starts with [, which would begin a section of its own");
        if (line.empty()) continue;  // the reader drops empty lines
        text += line + "\r\n";
      }
    }
    if (int d = ListedDoor(next, upper))
      next.doorTexts[static_cast<size_t>(d)] = text;
    else
      texts.push_back(std::move(text));
  }
  next.unlistedDoorTexts = std::move(texts);
}

void ImportDoors(ConfigDocument& config, SetupConfig& next, const json& doors, const ConfigLines& file) {
  if (!doors.is_object()) Refuse("doors", "expected an object, found " + TypeName(doors));
  DoorFileIndex dat(config);
  for (auto it = doors.begin(); it != doors.end(); ++it) {
    std::string place = "doors[\"" + it.key() + "\"]";
    std::string name = Cp437Of(json(it.key()), place);
    int door = TrimSpaces(name).empty() ? 0 : ListedDoor(next, DoorHeader(name));
    if (!door) Refuse(place, "not a door TARNVIK.DAT lists");
    const json& given = *it;
    if (!given.is_object()) Refuse(place, "expected an object, found " + TypeName(given));

    const std::vector<DoorFileIndex::Section> sections = dat.Settings(next.doorNames[static_cast<size_t>(door)]);
    std::vector<DoorSetting> settings;
    for (const DoorFileIndex::Section& sec : sections) settings.insert(settings.end(), sec.settings.begin(), sec.settings.end());
    // The setting a key names: the last one of that key, as the screen's
    // walk through the sections leaves it.
    std::unordered_map<std::string, size_t> byKey;
    for (size_t i = 0; i < settings.size(); ++i) byKey[settings[i].key] = i;
    const std::string& saved = next.doorTexts[static_cast<size_t>(door)];
    const std::vector<std::string> current = CurrentDoorValues(saved, settings, file);

    std::unordered_map<std::string, std::string> values;
    for (auto kv = given.begin(); kv != given.end(); ++kv) {
      std::string keyPlace = place + "[\"" + kv.key() + "\"]";
      std::string key = Cp437Of(json(kv.key()), keyPlace);
      auto s = byKey.find(key);
      if (s == byKey.end()) Refuse(keyPlace, "not a setting of this door in TARNVIK.DAT");
      const DoorSetting& setting = settings[s->second];
      const size_t limit = static_cast<size_t>(std::max(0, DoorInputLimit(setting.description)));
      const Store asShown = [&key](std::string v, const SetupConfig&) {
        ApplyDoorValueCase(key, v);
        return v;
      };
      values[key] = TakeText(
          *kv, keyPlace, [limit](std::string_view v) { return LengthForm(v, limit); }, false, &current[s->second],
          asShown, &next);
    }
    // Unchanged values keep the saved section as it is, as any Done would.
    bool changed = saved.empty();
    std::string text;
    size_t i = 0;
    for (const DoorFileIndex::Section& sec : sections) {
      // Each section the screen goes through starts the text again; the last stands.
      text = sec.header + "\r\n";
      for (const DoorSetting& s : sec.settings) {
        auto v = values.find(s.key);
        const std::string& value = v == values.end() ? current[i] : v->second;
        changed |= value != current[i];
        text += s.key + value + "\r\n";
        ++i;
      }
    }
    if (changed && !sections.empty()) next.doorTexts[static_cast<size_t>(door)] = text;
  }
}

void Import(ConfigDocument& config, SetupConfig& next, const json& doc, const ConfigLines& file) {
  if (!doc.is_object()) Refuse("(top)", "expected an object, found " + TypeName(doc));
  static const std::set<std::string> kTop = {"bbs",    "nodes", "comports",      "batch_directory", "protocols",
                                             "cdroms", "doors", "unlisted_doors"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!kTop.count(it.key()))
      Refuse(it.key(),
             "not a member (bbs, nodes, comports, batch_directory, protocols, cdroms, doors, unlisted_doors)");

  if (auto it = doc.find("bbs"); it != doc.end()) TakeRecord(*it, "bbs", next, BbsFields(), next);

  if (auto it = doc.find("nodes"); it != doc.end()) {
    const json& nodes = TakeArray(*it, "nodes", 0, kMaxNodes);
    for (size_t i = 0; i < nodes.size(); ++i)
      TakeRecord(nodes[i], At("nodes", i), next.nodes[i + 1], NodeFields(), next);
    // The count as the file wrote it, when it still says the same.
    if (TextToNumber(next.nodeCount) != static_cast<long>(nodes.size())) next.nodeCount = std::to_string(nodes.size());
  }

  if (auto it = doc.find("comports"); it != doc.end()) {
    const json& ports = TakeArray(*it, "comports", kMaxComPorts, kMaxComPorts);
    for (size_t i = 0; i < ports.size(); ++i)
      TakeRecord(ports[i], At("comports", i), next.comPorts[i + 1], ComPortFields(), next);
  }

  if (auto it = doc.find("batch_directory"); it != doc.end())
    next.batchDirectory = TakeText(*it, "batch_directory", Width(kBatchDirectoryRule), false, &next.batchDirectory,
                                   CaseOf(kBatchDirectoryRule), &next);

  if (auto it = doc.find("protocols"); it != doc.end()) {
    const json& list = TakeArray(*it, "protocols", 0, kMaxProtocols);
    std::map<std::string, size_t> letters;
    std::vector<bool> newLetter(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      ProtocolEntry& e = next.protocols[i + 1];
      const std::string before = e.menuLetter;
      TakeRecord(list[i], At("protocols", i), e, ProtocolFields(), next);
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
      TakeRecord(list[i], place, e, CdromFields(), next);
      // The writer keeps only whole records: an incomplete one would vanish.
      for (auto [v, name] : {std::pair{&e.name, "name"}, {&e.typeFilePath, "type_file_path"},
                             {&e.viewLevel, "view_level"}, {&e.downloadLevel, "download_level"}, {&e.type, "type"}})
        if (v->empty()) Refuse(place + "." + name, "empty; a save keeps only whole records");
    }
    next.cdromCount = std::to_string(list.size());
  }

  if (auto it = doc.find("unlisted_doors"); it != doc.end()) ImportUnlisted(next, *it);
  if (auto it = doc.find("doors"); it != doc.end()) ImportDoors(config, next, *it, file);
}

// An object's members in order. Added at the end without looking for one of
// the same name: ordered_json looks through every member on each insert,
// which for a door of thousands of settings adds up to a square.
std::vector<std::pair<const std::string, ordered_json>>& Members(ordered_json& object) {
  return object.get_ref<ordered_json::object_t&>();
}
void Append(ordered_json& object, std::string key, ordered_json value) {
  Members(object).emplace_back(std::move(key), std::move(value));
}

}  // namespace

ordered_json ExportConfig(ConfigDocument& config, const ConfigLines& lines) {
  const SetupConfig& c = config.cfg;
  ordered_json doc;
  doc["bbs"] = RecordJson(c, BbsFields());
  ordered_json nodes = ordered_json::array();
  long count = std::clamp<long>(TextToNumber(c.nodeCount), 0, kMaxNodes);
  for (long i = 1; i <= count; ++i) nodes.push_back(RecordJson(c.nodes[static_cast<size_t>(i)], NodeFields()));
  doc["nodes"] = std::move(nodes);
  ordered_json ports = ordered_json::array();
  for (int i = 1; i <= kMaxComPorts; ++i) ports.push_back(RecordJson(c.comPorts[i], ComPortFields()));
  doc["comports"] = std::move(ports);
  doc["batch_directory"] = ToUtf8(c.batchDirectory);
  ordered_json protocols = ordered_json::array();
  for (int i = 1; i <= kMaxProtocols; ++i) protocols.push_back(RecordJson(c.protocols[i], ProtocolFields()));
  doc["protocols"] = std::move(protocols);
  // The records a save keeps, as it keeps them: the whole ones, in order.
  ordered_json cdroms = ordered_json::array();
  long cds = std::clamp<long>(TextToNumber(c.cdromCount), 0, kMaxCdroms);
  for (long i = 1; i <= cds; ++i)
    if (CompleteCdrom(c.cdroms[static_cast<size_t>(i)]))
      cdroms.push_back(RecordJson(c.cdroms[static_cast<size_t>(i)], CdromFields()));
  doc["cdroms"] = std::move(cdroms);
  ordered_json doors = ordered_json::object();
  DoorFileIndex dat(config);
  std::unordered_set<std::string> names;
  for (int d = 1; d <= std::min(c.doorCount, kMaxDoors); ++d) {
    if (c.doorTexts[d].empty()) continue;
    std::vector<std::string_view> keys;
    for (const DoorSettingView& s : dat.AllSettingViews(c.doorNames[d])) keys.push_back(s.key);
    const std::vector<std::optional<std::string>> saved = SavedDoorValues(c.doorTexts[d], keys);
    ordered_json values = ordered_json::object();
    std::unordered_map<std::string, size_t> at;  // a key met again keeps its first place
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!saved[i]) continue;
      std::string key = ToUtf8(keys[i]);
      if (auto [it, fresh] = at.emplace(key, values.size()); !fresh)
        Members(values)[it->second].second = ToUtf8(*saved[i]);
      else
        Append(values, std::move(key), ToUtf8(*saved[i]));
    }
    std::string name = ToUtf8(TrimSpaces(c.doorNames[d]));
    if (names.insert(name).second) Append(doors, name, std::move(values));
  }
  doc["doors"] = std::move(doors);
  ordered_json unlisted = ordered_json::array();
  for (const std::string& text : UnlistedDoorTexts(c, lines)) {
    ConfigLines section = SplitConfigLines(text);
    ordered_json body = ordered_json::array();
    for (size_t k = 1; k < section.size(); ++k) body.push_back(ToUtf8(section[k]));
    unlisted.push_back({{"header", ToUtf8(section.empty() ? std::string() : section[0])}, {"lines", std::move(body)}});
  }
  doc["unlisted_doors"] = std::move(unlisted);
  return doc;
}

bool ImportConfig(ConfigDocument& config, std::string_view text, std::string* error, const ConfigLines& file) {
  if (text.size() > kMaxBatchInput) {
    *error = "larger than " + std::to_string(kMaxBatchInput >> 20) + " MiB; not a configuration";
    return false;
  }
  // No input may end the program: the library's own faults are refusals too.
  try {
    StrictDocument parsed(text);
    if (!json::sax_parse(text.begin(), text.end(), &parsed) || !parsed.error.empty()) {
      *error = parsed.error.empty() ? std::string("not valid JSON") : parsed.error;
      return false;
    }
    SetupConfig next = config.cfg;
    Import(config, next, parsed.root, file);
    config.cfg = std::move(next);
    return true;
  } catch (const Refusal& r) {
    *error = r.text;
  } catch (const json::exception& e) {
    *error = std::string("not taken: ") + e.what();
  } catch (const std::exception& e) {
    *error = std::string("not taken: ") + e.what();
  }
  return false;
}

}  // namespace tarn
