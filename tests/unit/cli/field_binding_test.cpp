// Every value a screen can store, bound to its rule and to what --import and
// --check take. For each field of the BBS, node, COM port, protocol and
// CD-ROM records the real screen is typed into (or stepped) and the verbs are
// run on the same values: the characters a value can hold and the most it
// takes must be the field's rule on the screen, and on the verbs too but for
// the differences the table names (each one checked to be still there).
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/config_check.h"
#include "cli/config_json.h"
#include "config/config_keys.h"
#include "config/config_lines.h"
#include "console/cp437.h"
#include "console/text.h"
#include "host/keys.h"
#include "screens/cdroms.h"
#include "screens/disc_label.h"
#include "screens/node_fields.h"
#include "screens/node_settings.h"
#include "screens/protocols.h"
#include "session/session.h"
#include "support/program_run.h"
#include "support/table_case.h"

namespace tarn {
namespace {

using Bytes = std::bitset<256>;

// The bytes probed: every one but 0, 8 and 13, which on the screen are no
// key, Backspace and Enter rather than characters.
bool Probed(int b) { return b != 0 && b != 8 && b != 13; }

// The default file with one complete CD-ROM record and only protocol 1, so
// no other record's letter or value stands in a probe's way.
ConfigLines BaseLines() {
  ConfigLines lines;
  for (const std::string& l : DefaultConfigLines('C')) {
    if (l == "[CDROMS]") {
      lines.insert(lines.end(), {"[CDROMS]", "cdroms=1", "volume=VOL", "cdrom name=Disc", "cdrom drive letter=E",
                                 "view directory level=1", "download level=1", "cdtype filepath=C:\\TARNVIK",
                                 "cdtype=A"});
    } else if (l != "cdroms=0") {
      lines.push_back(l);
    }
  }
  return lines;
}

const SetupConfig& BaseConfig() {
  static const SetupConfig base = [] {
    SetupConfig cfg;
    ReadConfigLines(cfg, BaseLines());
    for (int i = 2; i <= kMaxProtocols; ++i) cfg.protocols[i] = {};
    return cfg;
  }();
  return base;
}

// A program run on the base configuration, every drive letter mapped.
struct Program : test::ProgramRun {
  Program() {
    host.WriteFile("TARNVIK/TARNVIK.DAT", "DOORS=0\r\n");
    for (char d = 'A'; d <= 'Z'; ++d)
      if (d != 'C') host.env[std::string("TARNVIK_DRIVE_") + d] = host.Dir().string();
    host.ResetFiles();
    Fresh();
  }
  void Fresh() {
    run.config.cfg = BaseConfig();
    run.AllowLowerCase = false;
    screen.currentNode = "1";
  }
  NodeScreen screen{run};
};

// --- the screen side -------------------------------------------------------

// What the screen stores after `keys` are typed into the empty field;
// `lowerOn`: the last field left lower case on (the editor's conversion off).
using Store = std::function<std::string(Program&, const std::string& keys, bool lowerOn)>;

void Press(Program& p, const std::string& keys) {
  for (char ch : keys) p.host.Key(static_cast<unsigned char>(ch), 0);
}

Store NodeText(int field) {
  return [field](Program& p, const std::string& keys, bool lowerOn) {
    const NodeTextField& f = *std::find_if(kNodeTextFields.begin(), kNodeTextFields.end(),
                                           [&](const NodeTextField& t) { return t.field == field; });
    p.Fresh();
    f.value(p.screen).clear();
    p.run.AllowLowerCase = lowerOn;
    Press(p, keys);
    p.host.Key(0, kScanDown);
    RunNodeField(p.screen, field);
    return f.value(p.screen);
  };
}

// A field of protocol 1: Enter leaves the opening batch path edit for its
// letter, and Right goes on to its name and its batch file.
Store Protocol(int rights, std::string ProtocolEntry::*member) {
  return [=](Program& p, const std::string& keys, bool lowerOn) {
    p.Fresh();
    std::string& value = p.run.config.cfg.protocols[1].*member;
    value.clear();
    p.run.AllowLowerCase = lowerOn;
    p.host.Key(13, kScanEnter);
    for (int i = 0; i < rights; ++i) p.host.Key(0, kScanRight);
    Press(p, keys);
    p.host.Key(27, kScanEsc);
    p.Play([&] { EditProtocols(p.run); });
    return value;
  };
}
// The batch path: the edit every visit opens with.
Store BatchPath() {
  return [](Program& p, const std::string& keys, bool lowerOn) {
    p.Fresh();
    p.run.config.cfg.batchDirectory.clear();
    p.run.AllowLowerCase = lowerOn;
    Press(p, keys);
    p.host.Key(27, kScanEsc);
    p.Play([&] { EditProtocols(p.run); });
    return p.run.config.cfg.batchDirectory;
  };
}

// A CD-ROM field of record 1, reached from the drive field after giving the
// record a drive.
Store Cdrom(int field, std::string CdromEntry::*member) {
  return [=](Program& p, const std::string& keys, bool lowerOn) {
    p.Fresh();
    CdromEntry& rec = p.run.config.cfg.cdroms[1];
    rec.*member = "";
    if (field > 1) {
      rec.driveLetter = "";
      p.host.Key('e', 0);
      for (int i = 1; i < field; ++i) p.host.Key(0, kScanDown);
    }
    p.run.AllowLowerCase = lowerOn;
    Press(p, keys);
    p.host.Key(27, kScanEsc);
    p.Play([&] { EditCdroms(p.run); });
    return rec.*member;
  };
}

// --- the verbs' side ---------------------------------------------------------

// What --import stores from `value` as a new value at the JSON place, or
// nothing when it refuses the value.
std::optional<std::string> Imports(Program& p, const std::string& place, std::string& (*member)(SetupConfig&),
                                   const std::string& value) {
  p.Fresh();
  nlohmann::ordered_json doc = ExportConfig(p.run.config, BaseLines());
  member(p.run.config.cfg) = "\x1f\x1f\x1f";  // so the value is new, not the one the file holds
  std::string utf8;
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x80)
      utf8 += c;
    else
      AppendUtf8(utf8, static_cast<uint8_t>(c));
  }
  doc[nlohmann::ordered_json::json_pointer(place)] = utf8;
  std::string error;
  if (!ImportConfig(p.run.config, doc.dump(), &error)) return std::nullopt;
  return member(p.run.config.cfg);
}

// Whether --import keeps `value` as given at the start of what it stores
// (the node path's drop file may follow), as ScreenChars asks of the screen.
bool ImportKeeps(Program& p, const std::string& place, std::string& (*member)(SetupConfig&),
                 const std::string& value) {
  std::optional<std::string> stored = Imports(p, place, member, value);
  return stored && stored->rfind(value, 0) == 0;
}

// Whether --check finds nothing wrong on the line `key` starts, holding `value`.
bool Checks(Program& p, const std::string& key, const std::string& value) {
  ConfigLines lines = BaseLines();
  auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(key, 0) == 0; });
  EXPECT_NE(at, lines.end()) << key;
  *at = key + value;
  const int line = static_cast<int>(at - lines.begin()) + 1;
  p.run.config.cfg = SetupConfig();
  ValueLines from;
  ReadConfigLines(p.run.config.cfg, lines, &from);
  for (const ConfigProblem& problem : CheckConfig(p.run.config, lines, from))
    if (problem.line == line) return false;
  return true;
}

// --- the table ---------------------------------------------------------------

// How the verbs' characters or width stand against the field's rule.
enum class Against { Same, Wider, Narrower, Mixed };

const char* Name(Against a) {
  switch (a) {
    case Against::Same: return "the same";
    case Against::Wider: return "wider";
    case Against::Narrower: return "narrower";
    case Against::Mixed: return "mixed";
  }
  return "";
}

Against Compare(const Bytes& verbs, const Bytes& rule) {
  if (verbs == rule) return Against::Same;
  if ((verbs & rule) == rule) return Against::Wider;
  if ((verbs & rule) == verbs) return Against::Narrower;
  return Against::Mixed;
}
Against Compare(int verbs, int rule) {
  return verbs == rule ? Against::Same : verbs > rule ? Against::Wider : Against::Narrower;
}

// Where a verb differs from the rule today, and why. A verb held to the
// screens' rules has none.
struct Known {
  Against chars = Against::Same;
  Against width = Against::Same;
  const char* why = "";
};

// Code page 437's letters and signs above 127: a configuration moved from
// another board may hold them, and the doors show them as they are. No
// control character is taken.
constexpr Known kHighCharacters{Against::Wider, Against::Same,
                                "the verb also takes code page 437 characters 128-255; the editor types 32-126"};

struct Field {
  const char* name;
  const FieldRule& rule;
  Store screen;                               // empty: nothing typed (the disc label)
  std::string carrier;                        // typed after a probed byte, keeping the value's form
  std::string lead;                           // typed before the filler when the width is found
  char filler;
  std::string importAt;                       // the JSON place; empty: --import does not take it
  std::string& (*member)(SetupConfig&);
  std::string checkKey;                       // the line --check reads it from; empty: no form checked
  Known import, check;                        // how each verb stands against the rule
};

std::string& BbsName(SetupConfig& c) { return c.bbsName; }
std::string& BbsData(SetupConfig& c) { return c.bbsData; }
std::string& BbsVersion(SetupConfig& c) { return c.bbsVersion; }
std::string& Sysop(SetupConfig& c) { return c.sysop; }
std::string& NodeCount(SetupConfig& c) { return c.nodeCount; }
std::string& NodePath(SetupConfig& c) { return c.nodes[1].path; }
std::string& Base(SetupConfig& c) { return c.comPorts[1].base; }
std::string& ProtocolType(SetupConfig& c) { return c.protocols[1].type; }
std::string& MenuLetter(SetupConfig& c) { return c.protocols[1].menuLetter; }
std::string& BatchName(SetupConfig& c) { return c.protocols[1].batchName; }
std::string& BatchDirectory(SetupConfig& c) { return c.batchDirectory; }
std::string& CdDrive(SetupConfig& c) { return c.cdroms[1].driveLetter; }
std::string& CdName(SetupConfig& c) { return c.cdroms[1].name; }
std::string& CdPath(SetupConfig& c) { return c.cdroms[1].typeFilePath; }
std::string& CdVolume(SetupConfig& c) { return c.cdroms[1].volume; }
std::string& CdView(SetupConfig& c) { return c.cdroms[1].viewLevel; }
std::string& CdDownload(SetupConfig& c) { return c.cdroms[1].downloadLevel; }

// Cdrom fields by the screen's numbering.
enum { kDriveField = 1, kTitleField = 3, kPathField = 4, kAccessField = 6, kDownloadField = 7, kTypeField = 8 };

std::vector<Field> Fields() {
  const Known digits{Against::Narrower, Against::Same, "the verb wants a whole number; the screen stores any text"};
  const Known fromDisc{Against::Narrower, Against::Same,
                       "the verb refuses control characters; a label read from a disc is stored as the drive gives it"};
  return {
      {"bbs name", RuleOf(&SetupConfig::bbsName), NodeText(2), "X", "", 'X', "/bbs/name", BbsName, "bbs name=",
       kHighCharacters, kHighCharacters},
      {"bbs data", RuleOf(&SetupConfig::bbsData), NodeText(6), "DOOR.SYS", "DOOR.SYS", 'X', "/bbs/data", BbsData,
       "bbs data=", kHighCharacters,
       {Against::Wider, Against::Same,
        "--check takes a drop file's name in any case, as DOS reads it, and code page 437 characters 128-255"}},
      {"bbs version", RuleOf(&SetupConfig::bbsVersion), NodeText(5), "X", "", 'X', "/bbs/version", BbsVersion,
       "bbs version=", kHighCharacters, kHighCharacters},
      {"sysop", RuleOf(&SetupConfig::sysop), NodeText(4), "X", "", 'X', "/bbs/sysop", Sysop, "sysop=", kHighCharacters,
       kHighCharacters},
      {"nodes", RuleOf(&SetupConfig::nodeCount), NodeText(1), "1", "", 'X', "", NodeCount, "nodes=", {},
       {Against::Narrower, Against::Narrower,
        "--check wants a count of 1-99 that the file's node lines fill; the screen keeps any three characters"}},
      {"node path", RuleOf(&NodeEntry::path), NodeText(7), "X", "", 'X', "/nodes/0/path", NodePath, "",
       kHighCharacters, {}},
      {"comport base", RuleOf(&ComPortEntry::base), NodeText(11), "3F8", "", '0', "/comports/0/base", Base,
       "comport1 base=",
       {Against::Narrower, Against::Same, "--import wants four hexadecimal digits; the screen stores any text"},
       {Against::Narrower, Against::Same, "--check wants four hexadecimal digits; the screen stores any text"}},
      {"protocol type", RuleOf(&ProtocolEntry::type), Protocol(1, &ProtocolEntry::type), "X", "", 'X',
       "/protocols/0/type", ProtocolType, "protocol type=", kHighCharacters, kHighCharacters},
      {"menu letter", RuleOf(&ProtocolEntry::menuLetter), Protocol(0, &ProtocolEntry::menuLetter), "", "", 'X',
       "/protocols/0/menu_letter", MenuLetter, "protocol menu letter=", {},
       {Against::Wider, Against::Same, "--check sees the letter the reader upper-cased, so a-z pass"}},
      {"batch file", RuleOf(&ProtocolEntry::batchName), Protocol(2, &ProtocolEntry::batchName), "X", "", 'X',
       "/protocols/0/batch_name", BatchName, "", kHighCharacters, {}},
      {"batch path", RuleOf(&SetupConfig::batchDirectory), BatchPath(), "X", "", 'X', "/batch_directory",
       BatchDirectory, "", kHighCharacters, {}},
      {"cdrom drive", RuleOf(&CdromEntry::driveLetter), Cdrom(kDriveField, &CdromEntry::driveLetter), "", "", 'X',
       "/cdroms/0/drive_letter", CdDrive, "cdrom drive letter=", {},
       {Against::Mixed, Against::Same,
        "--check wants a drive the map can give, A-Z (the screen also stores [\\]^_`), and takes a blank one, "
        "which the next save marks OFFLINE"}},
      {"cdrom name", RuleOf(&CdromEntry::name), Cdrom(kTitleField, &CdromEntry::name), "X", "", 'X', "/cdroms/0/name",
       CdName, "cdrom name=", kHighCharacters, kHighCharacters},
      {"cdrom path", RuleOf(&CdromEntry::typeFilePath), Cdrom(kPathField, &CdromEntry::typeFilePath), "X", "", 'X',
       "/cdroms/0/type_file_path", CdPath, "", kHighCharacters, {}},
      {"cdrom volume", RuleOf(&CdromEntry::volume), nullptr, "X", "", 'X', "/cdroms/0/volume", CdVolume, "volume=",
       fromDisc, fromDisc},
      {"cdrom access level", RuleOf(&CdromEntry::viewLevel), Cdrom(kAccessField, &CdromEntry::viewLevel), "1", "", '1',
       "/cdroms/0/view_level", CdView, "view directory level=", digits, digits},
      {"cdrom download level", RuleOf(&CdromEntry::downloadLevel), Cdrom(kDownloadField, &CdromEntry::downloadLevel),
       "1", "", '1', "/cdroms/0/download_level", CdDownload, "download level=", digits, digits},
  };
}

std::string ProbeValue(const Field& f, int b) { return std::string(1, static_cast<char>(b)) + f.carrier; }

// The bytes the rule lets a value hold, among the probed ones.
Bytes RuleChars(const FieldRule& rule) {
  Bytes out;
  for (int b = 0; b < 256; ++b) out[b] = Probed(b) && StoresChar(rule, static_cast<unsigned char>(b));
  return out;
}

// The characters the screen stores: a probed byte counts when the value
// starts with it, in either state the last field left the conversion in.
Bytes ScreenChars(Program& p, const Field& f) {
  Bytes out;
  for (int b = 0; b < 256; ++b) {
    if (!Probed(b)) continue;
    const std::string typed = ProbeValue(f, b);
    for (bool lowerOn : {false, true}) {
      // A letter's case is the one thing the state before can change.
      if (lowerOn && !(b >= 'a' && b <= 'z')) continue;
      out[b] = out[b] || f.screen(p, typed, lowerOn).rfind(typed, 0) == 0;
    }
  }
  return out;
}

// How many of a long run of the filler the screen keeps.
int ScreenWidth(Program& p, const Field& f) {
  const std::string typed = f.lead + std::string(static_cast<size_t>(f.rule.width) + 5, f.filler);
  const std::string stored = f.screen(p, typed, false);
  size_t n = 0;
  while (n < stored.size() && n < typed.size() && stored[n] == typed[n]) ++n;
  return static_cast<int>(n);
}

std::string Shown(const Bytes& b) {
  std::string out;
  for (int c = 0; c < 256; ++c)
    if (b[c]) out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c) + " ";
  return out;
}

// Whether one verb takes a value of the field.
using Verb = std::function<bool(const std::string& value)>;

Bytes VerbChars(const Field& f, const Verb& takes) {
  Bytes out;
  for (int b = 0; b < 256; ++b) out[b] = Probed(b) && takes(ProbeValue(f, b));
  return out;
}

// The longest run of the filler taken, looked for a little past the rule.
int VerbWidth(const Field& f, const Verb& takes) {
  int most = 0;
  for (int n = static_cast<int>(f.lead.size()) + 1; n <= f.rule.width + 5; ++n)
    if (takes(f.lead + std::string(static_cast<size_t>(n) - f.lead.size(), f.filler))) most = n;
  return most;
}

void ExpectStands(const char* verb, const Field& f, const Verb& takes, const Known& known) {
  SCOPED_TRACE(verb);
  const Bytes rule = RuleChars(f.rule), taken = VerbChars(f, takes);
  EXPECT_EQ(Compare(taken, rule), known.chars)
      << "its characters are " << Name(Compare(taken, rule)) << ": " << Shown(taken) << "\n" << known.why;
  const int width = VerbWidth(f, takes);
  EXPECT_EQ(Compare(width, f.rule.width), known.width)
      << "it takes " << width << " characters, the rule " << f.rule.width << "\n" << known.why;
}


TEST(FieldBinding, EveryTypedValueOfTheScreensAgainstItsRuleAndTheVerbs) {
  Program p;
  test::ForEachCase(
      Fields(), [](const Field& f) { return f.name; },
      [&](const Field& f) {
        const Bytes rule = RuleChars(f.rule);
        if (f.screen) {
          const Bytes screen = ScreenChars(p, f);
          EXPECT_EQ(screen, rule) << "the screen stores " << Shown(screen) << "\nthe rule says " << Shown(rule);
          EXPECT_EQ(ScreenWidth(p, f), f.rule.width);
        }
        if (!f.importAt.empty())
          ExpectStands("--import", f, [&](const std::string& v) { return ImportKeeps(p, f.importAt, f.member, v); },
                       f.import);
        // What is typed, --import stores as the screen does: the same case,
        // the drop file named. A key the screen drops, the import refuses
        // (and where the table names it narrower, some the screen keeps).
        if (f.screen && !f.importAt.empty()) {
          // Trailing blanks never reach the file: the reader drops them.
          const auto stored = [&](const std::string& typed, bool lowerOn) {
            std::string v = f.screen(p, typed, lowerOn);
            TrimTrailingSpaces(v);
            return v;
          };
          const std::string carrierOnly = stored(f.carrier, false);
          for (int b = 32; b < 127; ++b) {
            const std::string typed = ProbeValue(f, b);
            const std::set<std::string> screen = {stored(typed, false), stored(typed, true)};
            const std::optional<std::string> imported = Imports(p, f.importAt, f.member, typed);
            if (imported) {
              EXPECT_TRUE(screen.count(*imported)) << "typed " << typed << ", --import stores " << *imported
                                                   << ", the screen " << *screen.begin();
            } else if (f.import.chars == Against::Same || f.import.chars == Against::Wider) {
              EXPECT_EQ(screen, std::set<std::string>{carrierOnly}) << "typed " << typed << ": --import refuses it";
            }
          }
        }
        if (!f.checkKey.empty())
          ExpectStands("--check", f, [&](const std::string& v) { return Checks(p, f.checkKey, v); }, f.check);
      });
}

// The disc label is read, not typed: the substitute label of the longest
// title fits the volume's width, which the import takes whole.
TEST(FieldBinding, TheDiscLabelFitsTheVolumesWidth) {
  Program p;
  const std::string label = MakeDiscLabel(p.host.Files(), "C", std::string(28, 'T'));
  EXPECT_LE(label.size(), static_cast<size_t>(RuleOf(&CdromEntry::volume).width));
}

// --- values stepped through a list -----------------------------------------

// The values the screen stores while stepping: after 1, 2, ... presses.
using Steps = std::function<std::string(Program&, int presses)>;

Steps NodeToggle(int field, std::string& (*member)(SetupConfig&)) {
  return [=](Program& p, int presses) {
    p.Fresh();
    for (int i = 0; i < presses; ++i) p.host.Key(' ', kScanSpace);
    p.host.Key(0, kScanDown);
    RunNodeField(p.screen, field);
    return member(p.run.config.cfg);
  };
}

std::string& BbsType(SetupConfig& c) { return c.bbsType; }
std::string& Baud(SetupConfig& c) { return c.nodes[1].baud; }
std::string& Lock(SetupConfig& c) { return c.nodes[1].lock; }
std::string& Port(SetupConfig& c) { return c.nodes[1].comPort; }
std::string& Irq(SetupConfig& c) { return c.comPorts[1].irq; }
std::string& CdType(SetupConfig& c) { return c.cdroms[1].type; }

TEST(FieldBinding, EverySteppedValueIsOneTheVerbsTakeAndNoOtherIs) {
  struct Listed {
    const char* name;
    Steps steps;
    int presses;  // a whole round and one more
    std::string importAt;
    std::string& (*member)(SetupConfig&);
    std::string checkKey;
  };
  const Steps cdType = [](Program& p, int presses) {
    p.Fresh();
    p.run.config.cfg.cdroms[1].driveLetter = "E";
    p.run.config.cfg.cdroms[1].type = "";
    for (int i = 1; i < kTypeField; ++i) p.host.Key(0, kScanDown);
    for (int i = 0; i < presses; ++i) p.host.Key('+', kScanPadPlus);
    p.host.Key(27, kScanEsc);
    p.Play([&] { EditCdroms(p.run); });
    return p.run.config.cfg.cdroms[1].type;
  };
  const Listed fields[] = {
      {"bbs type", NodeToggle(3, BbsType), 10, "/bbs/type", BbsType, "bbs type="},
      {"comport", NodeToggle(8, Port), 5, "/nodes/0/comport", Port, "node1 comport="},
      {"baud", NodeToggle(9, Baud), 12, "/nodes/0/baud", Baud, "node1 baud="},
      {"port lock", NodeToggle(10, Lock), 3, "/nodes/0/lock", Lock, "node1 lock="},
      {"irq", NodeToggle(12, Irq), 16, "/comports/0/irq", Irq, "comport1 irq="},
      {"cdrom type", cdType, 8, "/cdroms/0/type", CdType, "cdtype="},
  };
  Program p;
  test::ForEachCase(
      fields, [](const Listed& f) { return f.name; },
      [&](const Listed& f) {
        std::set<std::string> stored;
        for (int n = 1; n <= f.presses; ++n) stored.insert(f.steps(p, n));
        std::set<std::string> candidates = stored;
        for (const std::string& v : stored) {
          std::string lower = v;
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          candidates.insert({lower, " " + v, v + "0", "0" + v});
        }
        candidates.insert({"", "0", "16", "X"});
        std::set<std::string> taken;
        for (const std::string& v : candidates)
          if (ImportKeeps(p, f.importAt, f.member, v) && Checks(p, f.checkKey, v)) taken.insert(v);
        EXPECT_EQ(taken, stored);
      });
}

}  // namespace
}  // namespace tarn
