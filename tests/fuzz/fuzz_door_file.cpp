// The door file reader on arbitrary bytes: the list, every door's sections
// and settings, the limits and the value lookup in a section built from the
// same input. Nothing may read past the input or write past the tables.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/door_file.h"
#include "config/setup_config.h"

using namespace tarn;

namespace {

// Lines as the file services give them: CR LF, LF or CR ends a line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

LineSource Source(const std::vector<std::string>& lines) {
  auto at = std::make_shared<size_t>(0);
  return [&lines, at](std::string& line) {
    if (*at >= lines.size()) return false;
    line = lines[(*at)++];
    return true;
  };
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines = SplitLines(bytes);
  SetupConfig cfg;
  ParseDoorList(Source(lines), cfg);
  Check(cfg.doorCount >= 0 && cfg.doorCount <= kMaxDoors);
  for (int i = 1; i <= kMaxDoors; ++i) Check(cfg.doorNames[i].size() == kDoorNameWidth);

  for (int d = 1; d <= cfg.doorCount; ++d) {
    DoorSectionReader reader(Source(lines), cfg.doorNames[d]);
    std::string header;
    size_t sections = 0;
    while (reader.NextSection(header)) {
      Check(++sections <= lines.size());
      // The door's text as the pager would save it, then looked up again.
      std::string text = header + "\r\n";
      std::vector<DoorSetting> settings;
      DoorSetting s;
      while (reader.NextSetting(s)) {
        Check(!s.key.empty());
        Check(settings.size() * 3 < lines.size());
        std::string value = s.defaultValue;
        ApplyDoorValueCase(s.key, value);
        int limit = DoorInputLimit(s.description);
        Check(limit >= -9 && limit <= 99);
        text += s.key + value + "\r\n";
        settings.push_back(s);
      }
      for (const DoorSetting& st : settings) {
        std::string value = "unset";
        LookUpInSection(text, st.key, value);
      }
    }
  }
  return 0;
}

const std::vector<std::string>& FuzzSeeds() {
  static const std::vector<std::string> seeds = {
      "DOORS=2\r\nFrost\r\nKeep\r\n[FROST]\r\n1\r\nA=\r\n1\r\n{Desc_@more }(10 Characters Max.)\r\n[END]\r\n",
      "DOORS=150\r\nA\r\n[A]\r\n99999\r\nK=\r\n",
      "xxxxxx3\nA\n[a]\n2\n\n\n\nB=\nb\n 8 Characters Max.\n[END]",
      "DOORS=1\r\n  Lead  \r\n[LEAD]\r\n-1\r\n[LEAD]\r\n1\r\n[END]\r\nv\r\nCharacters Max.\r\n",
  };
  return seeds;
}
