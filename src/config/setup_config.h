#pragma once
// The whole configuration in memory; every value is text. Entry 0 of every
// table exists but is never read from or written to the file.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

struct NodeEntry {
  std::string path, baud, lock, comPort;
};
struct ComPortEntry {
  std::string irq, base;
};
struct ProtocolEntry {
  std::string type, menuLetter, batchName;
};
struct CdromEntry {
  std::string volume, name, driveLetter, viewLevel, downloadLevel, typeFilePath, type;
};

constexpr int kMaxNodes = 99;
constexpr int kMaxComPorts = 4;
constexpr int kMaxProtocols = 9;
constexpr int kMaxCdroms = 50;
constexpr int kMaxDoors = 100;
constexpr int kMaxDoorTexts = 200;

struct SetupConfig {
  std::string bbsName, bbsType, bbsData, bbsVersion, sysop, nodeCount;
  std::array<NodeEntry, kMaxNodes + 1> nodes{};
  std::array<ComPortEntry, kMaxComPorts + 1> comPorts{};
  std::array<ProtocolEntry, kMaxProtocols + 1> protocols{};
  std::array<CdromEntry, kMaxCdroms + 1> cdroms{};
  std::array<std::string, kMaxDoors + 1> doorNames{};
  std::array<std::string, kMaxDoorTexts + 1> doorTexts{};
  std::string batchDirectory, cdromCount;
  int doorCount = 0;
  // Given by an import: the sections of doors TARNVIK.DAT does not list, each
  // as a doorTexts entry holds one, saved in place of the old file's.
  std::optional<std::vector<std::string>> unlistedDoorTexts;
};

// A value's number (LeadingNumber): a text that does not start with a
// number counts as 0; a decimal fraction is not read.
long TextToNumber(const std::string& text);

}  // namespace tarn
