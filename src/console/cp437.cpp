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
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string Utf8ToCp437(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t u;
    int extra;
    if (c < 0x80) { u = c; extra = 0; }
    else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; extra = 2; }
    else { u = c & 0x07; extra = 3; }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
      u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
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
