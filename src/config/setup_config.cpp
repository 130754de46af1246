#include "config/setup_config.h"

#include <cctype>

namespace tarn {

long TextToNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (v < 100000000) v = v * 10 + (text[i] - '0');
    ++i;
  }
  return neg ? -v : v;
}

}  // namespace tarn
