/*
 * Cleans raw volume labels and finds what is mounted at a path by scanning mountinfo text line by
 * line. The two jobs share no state. Mount fields are split first and decoded after, so an escaped
 * space cannot break a field apart.
 */
#include "dos/volume_label.h"

#include <sstream>
#include <vector>

namespace tarn {

std::string TrimLabel(std::string_view raw) {
  std::string s(raw);
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  // The cut can expose a blank, hence the second trim: "ABCDEFGHIJ KL" becomes "ABCDEFGHIJ".
  if (s.size() > 11) s.resize(11);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

namespace {

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A first digit up to 3 keeps the value within a byte; \040 gives 4 * 8 = 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> MountSource(std::string_view mountinfo, const std::string& mountPoint) {
  std::optional<std::string> found;
  std::istringstream in{std::string(mountinfo)};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::vector<std::string> fields;
    std::string w;
    while (f >> w) fields.push_back(w);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    if (fields.size() < 7 || Unescape(fields[4]) != mountPoint) continue;
    // The optional fields vary in number, so the "-" is searched for.
    for (size_t i = 6; i + 2 < fields.size(); ++i) {
      if (fields[i] == "-") {
        found = Unescape(fields[i + 2]);
        break;
      }
    }
  }
  return found;
}

}  // namespace tarn
