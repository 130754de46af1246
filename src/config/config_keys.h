#pragma once
// The keys of TARNVIK.INI, one table per kind of record, each key with the
// field it fills and that field's rule (field_rules.h). The reader, the
// writer, the screens and the command-line tools all walk these tables, so
// they cannot disagree about a key, its order or what its value may hold.
//
// Keys are lower case and end in "=". Numbered records write their number
// between a prefix and the key's suffix: "node" + N + " baud=",
// "comport" + N + " irq=" (N in decimal, no leading zero).
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/field_rules.h"
#include "config/setup_config.h"

namespace tarn {

template <typename Record>
struct ConfigKey {
  std::string_view key;             // the key, or the suffix after the record number
  std::string Record::*member;      // the field it names
  FieldRule rule;                   // what a screen stores there
};

// Rules of fields stepped through a list or read from a disc: no width.
inline constexpr FieldRule kListed{0, FieldChars::Listed, CaseRule::Unchanged};

// The BBS values in the order the reader takes them. "nodes=" is the node
// count; the writer puts the node and COM port lines right after it.
inline constexpr std::array<ConfigKey<SetupConfig>, 6> kBbsKeys{{
    {"bbs name=", &SetupConfig::bbsName, {46, FieldChars::Typed, CaseRule::KeepCase}},
    {"bbs type=", &SetupConfig::bbsType, kListed},
    {"bbs data=", &SetupConfig::bbsData, {13, FieldChars::Typed, CaseRule::UpperAfterEdit}},
    {"bbs version=", &SetupConfig::bbsVersion, {9, FieldChars::Typed, CaseRule::Unchanged}},
    {"sysop=", &SetupConfig::sysop, {25, FieldChars::Typed, CaseRule::Unchanged}},
    {"nodes=", &SetupConfig::nodeCount, {3, FieldChars::Typed, CaseRule::Unchanged}},
}};
inline constexpr std::string_view kNodeCountKey = "nodes=";

// "node" + N + suffix, in the order the writer puts a node's four lines.
inline constexpr std::string_view kNodePrefix = "node";
inline constexpr std::array<ConfigKey<NodeEntry>, 4> kNodeKeys{{
    {" baud=", &NodeEntry::baud, kListed},
    {" lock=", &NodeEntry::lock, kListed},
    {" comport=", &NodeEntry::comPort, kListed},
    {"=", &NodeEntry::path, {46, FieldChars::Typed, CaseRule::UpperForEdit}},
}};

// "comport" + N + suffix, for N = 1 to kMaxComPorts.
inline constexpr std::string_view kComPortPrefix = "comport";
inline constexpr std::array<ConfigKey<ComPortEntry>, 2> kComPortKeys{{
    {" irq=", &ComPortEntry::irq, kListed},
    {" base=", &ComPortEntry::base, {4, FieldChars::Typed, CaseRule::Unchanged}},
}};

// A protocol's three lines in file order. The batch line holds the shared
// directory, a backslash and the batch name.
inline constexpr std::array<ConfigKey<ProtocolEntry>, 3> kProtocolKeys{{
    {"protocol type=", &ProtocolEntry::type, {20, FieldChars::Typed, CaseRule::KeepCase}},
    {"protocol menu letter=", &ProtocolEntry::menuLetter, {1, FieldChars::MenuLetter, CaseRule::Upper}},
    {"protocol batchname=", &ProtocolEntry::batchName, {12, FieldChars::Typed, CaseRule::Upper}},
}};

// A CD-ROM's seven lines in file order; "cdroms=" on the line after the
// section header holds how many records follow.
inline constexpr std::string_view kCdromCountKey = "cdroms=";
inline constexpr std::array<ConfigKey<CdromEntry>, 7> kCdromKeys{{
    {"volume=", &CdromEntry::volume, {11, FieldChars::Read, CaseRule::KeepCase}},
    {"cdrom name=", &CdromEntry::name, {28, FieldChars::Typed, CaseRule::KeepCase}},
    {"cdrom drive letter=", &CdromEntry::driveLetter, {1, FieldChars::DriveLetter, CaseRule::Upper}},
    {"view directory level=", &CdromEntry::viewLevel, {3, FieldChars::Typed, CaseRule::Upper}},
    {"download level=", &CdromEntry::downloadLevel, {3, FieldChars::Typed, CaseRule::Upper}},
    {"cdtype filepath=", &CdromEntry::typeFilePath, {30, FieldChars::Typed, CaseRule::Upper}},
    {"cdtype=", &CdromEntry::type, kListed},
}};

// The shared directory of the batch files has no key of its own: it is the
// directory part of every "protocol batchname=" line.
inline constexpr FieldRule kBatchDirectoryRule{47, FieldChars::Typed, CaseRule::Upper};

// The rule of a field, found by its member: RuleOf(&CdromEntry::name).
template <typename Record, size_t N>
constexpr const FieldRule& RuleIn(const std::array<ConfigKey<Record>, N>& keys, std::string Record::*member) {
  for (const auto& k : keys)
    if (k.member == member) return k.rule;
  throw std::logic_error("a member without a key");  // in a constant expression: a build error
}
constexpr const FieldRule& RuleOf(std::string SetupConfig::*m) {
  return m == &SetupConfig::batchDirectory ? kBatchDirectoryRule : RuleIn(kBbsKeys, m);
}
constexpr const FieldRule& RuleOf(std::string NodeEntry::*m) { return RuleIn(kNodeKeys, m); }
constexpr const FieldRule& RuleOf(std::string ComPortEntry::*m) { return RuleIn(kComPortKeys, m); }
constexpr const FieldRule& RuleOf(std::string ProtocolEntry::*m) { return RuleIn(kProtocolKeys, m); }
constexpr const FieldRule& RuleOf(std::string CdromEntry::*m) { return RuleIn(kCdromKeys, m); }

// The program's own section headers as the writer puts them.
inline constexpr std::string_view kBbsHeader = "[BBS]";
inline constexpr std::string_view kBbsSetupHeader = "[BBS SETUP]";
inline constexpr std::string_view kProtocolHeader = "[EXTERNAL PROTOCOLS]";
inline constexpr std::string_view kCdromHeader = "[CDROMS]";

// The full key of a numbered record's field: NumberedKey("node", 12, " baud=")
// is "node12 baud=".
inline std::string NumberedKey(std::string_view prefix, int number, std::string_view suffix) {
  std::string k(prefix);
  k += std::to_string(number);
  k += suffix;
  return k;
}

}  // namespace tarn
