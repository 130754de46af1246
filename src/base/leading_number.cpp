#include "base/leading_number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tarn {

long LeadingNumber(std::string_view s, NumberRule rule) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (rule.tabs && s[i] == '\t'))) ++i;
  const size_t start = i;
  if (rule.sign && i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  auto readDigits = [&] {
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  };
  readDigits();
  if (rule.fraction && i < s.size() && s[i] == '.') {
    ++i;
    readDigits();
  }
  if (digits == 0) return 0;
  // strtod reads exactly the characters taken above; a number of any length
  // is held to the limit rather than overflowing.
  double v = std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
  const double limit = static_cast<double>(rule.limit);
  v = std::clamp(v, -limit, limit);
  return std::lround(std::nearbyint(v));
}

}  // namespace tarn
