/*
 * Runs a script line by line on the DOS file services and builds a text transcript of the answers.
 * Each non-empty line is echoed first; F, T and V lines then add their results, while other lines
 * are only echoed. That echo carries the "# " lines into the output, where ScriptCases later cuts
 * it into cases.
 */
#include "support/dos_script.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "dos/dosfs.h"

namespace tarn::test {

namespace {

constexpr size_t kReadMax = 4096;  // what the probe reads of a file

std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

std::string Entry(const DirEntry& e) {
  // Packs the date as year since 1980, month and day in 7, 4 and 5 bits: 2024-03-15 gives 586F.
  unsigned date = static_cast<unsigned>(((e.year - 1980) & 0x7f) << 9 | (e.month & 0x3f) << 5 | (e.day & 0x1f));
  // Seconds are halved to fit 5 bits, so an odd second is lost: 13:45:31 gives 6DAF.
  unsigned time = static_cast<unsigned>((e.hour & 0x1f) << 11 | (e.minute & 0x3f) << 5 | ((e.second / 2) & 0x1f));
  return "E " + Hex(static_cast<unsigned>(e.attr), 2) + " " + std::to_string(e.size) + " " + Hex(date, 4) + " " +
         Hex(time, 4) + " " + e.name + "\r\n";
}

std::string Answer(int code) { return "R " + std::to_string(code) + "\r\n"; }

// A failed open or read gives only the R line with its code; an empty file still gets a D line.
std::string Type(DosFs& fs, const std::string& path) {
  auto f = fs.Open(path, OpenMode::Read);
  if (!f) return Answer(f.code());
  auto bytes = (*f)->ReadBytes(kReadMax);
  if (!bytes) return Answer(bytes.code());
  std::string out = "D ";
  for (unsigned char c : *bytes) out += Hex(c, 2);
  return out + "\r\n" + Answer(0);
}

}  // namespace

std::string RunDosScript(DosFs& fs, const std::string& script,
                         const std::function<std::optional<std::string>(const std::string&)>& env) {
  std::string out;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    out += line + "\r\n";
    std::istringstream words(line.substr(1));
    if (line[0] == 'F') {
      std::string mask;
      size_t count = 0;
      words >> mask >> count;
      std::string pattern;
      // Takes the rest of the line, so a pattern may contain spaces.
      std::getline(words >> std::ws, pattern);
      auto found = fs.FindAll(pattern, std::stoi(mask, nullptr, 16));
      size_t n = 0;
      for (; found && n < found->size() && n < count; ++n) out += Entry((*found)[n]);
      // Code 0 means the requested count was reached: with three matches, asking for 3 ends in 0,
      // asking for 5 in kDosNoMoreFiles.
      out += Answer(!found ? found.code() : n == count ? 0 : kDosNoMoreFiles);
    } else if (line[0] == 'T') {
      std::string path;
      std::getline(words >> std::ws, path);
      out += Type(fs, path);
    } else if (line[0] == 'V') {
      std::string name;
      words >> name;
      auto value = env(name);
      if (!value) {
        out += "R -\r\n";
        continue;
      }
      out += "= " + *value + "\r\n" + Type(fs, *value);
    }
  }
  return out;
}

std::map<std::string, std::string> ScriptCases(const std::string& output) {
  std::map<std::string, std::string> cases;
  std::string current;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("# ", 0) == 0) {
      current = line.substr(2);
      continue;
    }
    // Lines before the first "# " go under the empty name, and a repeated name adds to its earlier
    // lines.
    cases[current] += line + "\n";
  }
  return cases;
}

}  // namespace tarn::test
