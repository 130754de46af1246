#pragma once
// Sample configurations for the configuration tests and benchmark: the
// largest file the tables allow.
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config_lines.h"
#include "config/setup_config.h"

namespace tarn::test {

// A door list entry as the door file reader stores it: a space, then the
// name padded or cut to 17 characters in all.
inline std::string DoorEntry(const std::string& name) { return (" " + name + std::string(17, ' ')).substr(0, 17); }

// 99 nodes, 4 COM ports, 9 protocols, 50 complete CD-ROMs and 100 doors with
// a section of 20 settings each; every value different.
inline void FillMaximalConfig(SetupConfig& c) {
  c.bbsName = "The Maximal Board of Tarnvik";
  c.bbsType = "PCB";
  c.bbsData = "PCBOARD.SYS";
  c.bbsVersion = "15.2";
  c.sysop = "Sam Sysop";
  c.nodeCount = "99";
  for (int n = 1; n <= kMaxNodes; ++n) {
    std::string s = std::to_string(n);
    c.nodes[n] = {"C:\\PCB\\NODE" + s + "\\PCBOARD.SYS", n % 2 ? "38400" : "LOCAL", n % 3 ? "LOCKED" : "NO LOCK",
                  std::to_string(1 + n % 4)};
  }
  for (int n = 1; n <= kMaxComPorts; ++n) c.comPorts[n] = {std::to_string(n + 2), "03F" + std::to_string(n)};
  c.batchDirectory = "C:\\TARNVIK\\BATCH";
  for (int i = 1; i <= kMaxProtocols; ++i)
    c.protocols[i] = {"Protocol " + std::to_string(i), std::string(1, static_cast<char>('A' + i)),
                      "EXT" + std::to_string(i) + ".BAT"};
  for (int n = 1; n <= kMaxCdroms; ++n) {
    std::string s = std::to_string(n);
    c.cdroms[n] = {"VOL" + s, "Disc number " + s, n % 5 ? std::string(1, static_cast<char>('D' + n % 20)) : "OFFLINE",
                   std::to_string(10 + n), std::to_string(20 + n), "C:\\CD\\TYPE" + s + ".TXT", "TYPE" + s};
  }
  c.cdromCount = "50";
  c.doorCount = kMaxDoors;
  for (int d = 1; d <= kMaxDoors; ++d) {
    std::string name = "Door " + std::to_string(d);
    c.doorNames[d] = DoorEntry(name);
    std::string text = "[" + name + "]\r\n";
    for (int k = 1; k <= 20; ++k)
      text += "Setting" + std::to_string(k) + "=value " + std::to_string(d) + "." + std::to_string(k) + "\r\n";
    c.doorTexts[d] = text;
  }
}

// The program directory of the maximal configuration under `root`:
// root/TARNVIK/TARNVIK.INI and a TARNVIK.DAT describing its 100 doors of 20
// settings (the verbs' benchmarks, with TARNVIK_DRIVE_C=root).
inline void WriteMaximalProgramDir(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "TARNVIK");
  SetupConfig cfg;
  FillMaximalConfig(cfg);
  std::string dat = "DOORS=" + std::to_string(kMaxDoors) + "\r\n";
  for (int d = 1; d <= kMaxDoors; ++d) dat += "Door " + std::to_string(d) + "\r\n";
  for (int d = 1; d <= kMaxDoors; ++d) {
    dat += "[Door " + std::to_string(d) + "]\r\n20\r\n";
    for (int k = 1; k <= 20; ++k)
      dat += "Setting" + std::to_string(k) + "=\r\ndefault\r\n`Setting " + std::to_string(k) +
             " (40 Characters Max.)\r\n";
  }
  dat += "[END]\r\n";
  std::ofstream(root / "TARNVIK" / "TARNVIK.DAT", std::ios::binary) << dat;
  std::ofstream(root / "TARNVIK" / "TARNVIK.INI", std::ios::binary) << BuildConfigText(cfg, DefaultConfigLines('C'));
}

}  // namespace tarn::test
