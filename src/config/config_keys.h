#pragma once
// The keys of TARNVIK.INI, one table per kind of record, each key with the
// field it fills. The reader, the writer and the command-line tools all walk
// these tables, so they cannot disagree about a key or its order.
//
// Keys are lower case and end in "=". Numbered records write their number
// between a prefix and the key's suffix: "node" + N + " baud=",
// "comport" + N + " irq=" (N in decimal, no leading zero).
#include <array>
#include <string>
#include <string_view>

#include "config/setup_config.h"

namespace tarn {

template <typename Record>
struct ConfigKey {
  std::string_view key;             // the key, or the suffix after the record number
  std::string Record::*member;      // the field it names
};

// The BBS values in the order the reader takes them. "nodes=" is the node
// count; the writer puts the node and COM port lines right after it.
inline constexpr std::array<ConfigKey<SetupConfig>, 6> kBbsKeys{{
    {"bbs name=", &SetupConfig::bbsName},
    {"bbs type=", &SetupConfig::bbsType},
    {"bbs data=", &SetupConfig::bbsData},
    {"bbs version=", &SetupConfig::bbsVersion},
    {"sysop=", &SetupConfig::sysop},
    {"nodes=", &SetupConfig::nodeCount},
}};
inline constexpr std::string_view kNodeCountKey = "nodes=";

// "node" + N + suffix, in the order the writer puts a node's four lines.
inline constexpr std::string_view kNodePrefix = "node";
inline constexpr std::array<ConfigKey<NodeEntry>, 4> kNodeKeys{{
    {" baud=", &NodeEntry::baud},
    {" lock=", &NodeEntry::lock},
    {" comport=", &NodeEntry::comPort},
    {"=", &NodeEntry::path},
}};

// "comport" + N + suffix, for N = 1 to kMaxComPorts.
inline constexpr std::string_view kComPortPrefix = "comport";
inline constexpr std::array<ConfigKey<ComPortEntry>, 2> kComPortKeys{{
    {" irq=", &ComPortEntry::irq},
    {" base=", &ComPortEntry::base},
}};

// A protocol's three lines in file order. The batch line holds the shared
// directory, a backslash and the batch name.
inline constexpr std::array<ConfigKey<ProtocolEntry>, 3> kProtocolKeys{{
    {"protocol type=", &ProtocolEntry::type},
    {"protocol menu letter=", &ProtocolEntry::menuLetter},
    {"protocol batchname=", &ProtocolEntry::batchName},
}};

// A CD-ROM's seven lines in file order; "cdroms=" on the line after the
// section header holds how many records follow.
inline constexpr std::string_view kCdromCountKey = "cdroms=";
inline constexpr std::array<ConfigKey<CdromEntry>, 7> kCdromKeys{{
    {"volume=", &CdromEntry::volume},
    {"cdrom name=", &CdromEntry::name},
    {"cdrom drive letter=", &CdromEntry::driveLetter},
    {"view directory level=", &CdromEntry::viewLevel},
    {"download level=", &CdromEntry::downloadLevel},
    {"cdtype filepath=", &CdromEntry::typeFilePath},
    {"cdtype=", &CdromEntry::type},
}};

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
