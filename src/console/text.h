#pragma once
// Trimming the blanks of a text as the program's files and fields need it:
// spaces only; tabs and every other byte are kept.
#include <string>
#include <string_view>

namespace tarn {

// s without its leading and trailing spaces.
inline std::string_view TrimSpaces(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// s without its trailing spaces.
inline std::string_view WithoutTrailingSpaces(std::string_view s) {
  size_t last = s.find_last_not_of(' ');
  return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// Drops the trailing spaces of s.
inline void TrimTrailingSpaces(std::string& s) { s.resize(WithoutTrailingSpaces(s).size()); }

}  // namespace tarn
