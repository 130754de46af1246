#pragma once
// Values full of control bytes and escape sequences for every field of
// TARNVIK.INI and for the door names, keys and values of TARNVIK.DAT (tests).
#include <string>
#include <vector>

#include "config/setup_config.h"

namespace tarn::test {

// Each piece would clear the screen, move the cursor, or reach a terminal as
// a control if it were obeyed.
inline const char* const kPieces[] = {"\x1b[2J", "\f", "\x1b[5;5H", "\b", "\t", "\x9b", "\x85"};

// What the visits type into each field: a character that no one-key field
// (drive letter, menu letter) takes.
constexpr char kMark = '#';

// As many pieces as fit in n bytes, the most harmful first.
inline std::string Hostile(size_t n) {
  std::string s;
  for (const char* p : kPieces)
    if (s.size() + std::string(p).size() <= n) s += p;
  return s;
}

inline void FillHostile(SetupConfig& c) {
  c.bbsName = Hostile(46);
  c.bbsType = Hostile(4);
  // The Data File must name a drop file, or the field asks again for ever.
  c.bbsData = "DOOR.SYS" + Hostile(5);
  c.bbsVersion = Hostile(8);  // a ninth character would stand on the box's edge, as typed ones do
  c.sysop = Hostile(25);
  c.nodeCount = Hostile(3);
  for (int n = 1; n <= kMaxNodes; ++n) c.nodes[n] = {Hostile(46), Hostile(7), Hostile(8), Hostile(2)};
  for (int p = 1; p <= kMaxComPorts; ++p) c.comPorts[p] = {Hostile(3), Hostile(4)};
  c.batchDirectory = Hostile(47);
  for (int p = 1; p <= kMaxProtocols; ++p) c.protocols[p] = {Hostile(20), Hostile(1), Hostile(12)};
  for (int d = 1; d <= kMaxCdroms; ++d)
    c.cdroms[d] = {Hostile(13), Hostile(28), Hostile(6), Hostile(3), Hostile(3), Hostile(30), Hostile(2)};
  c.cdromCount = "3";
}

// Door names, keys and values of the door file; the descriptions are the
// door author's markup and stay so.
inline std::string HostileDat() {
  std::string dat = "DOORS=3\r\n";
  std::vector<std::string> names = {"A" + Hostile(15), "B" + Hostile(15), "C" + Hostile(15)};
  for (const auto& n : names) dat += n + "\r\n";
  for (const auto& n : names) {
    dat += "[" + n + "]\r\n2\r\n";
    dat += "K1" + Hostile(15) + "=\r\n" + Hostile(40) + "\r\n{First ^Setting\r\n";
    dat += "K2" + Hostile(15) + "=\r\n" + Hostile(20) + "\r\n{Second ^Setting\r\n";
  }
  return dat + "[END]\r\n";
}

}  // namespace tarn::test
