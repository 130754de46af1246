/*
 * Converts text between UTF-8 and code page 437 one character at a time, appending each result to
 * a string.
 */
#include "console/cp437.h"

namespace tarn {

void AppendUtf8(std::string& out, uint8_t b) {
  char32_t u = kCp437ToUnicode[b];
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // Three bytes reach up to U+FFFF: U+2500 becomes E2 94 80.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    char32_t u = NextUtf8(s, i);
    // Control codes bypass the lookup and keep their value; a negative lookup result becomes '?'.
    int b = u < 0x20 ? static_cast<int>(u) : UnicodeToCp437(u);
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view s) {
  std::string out;
  for (char c : s) AppendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

}  // namespace tarn
