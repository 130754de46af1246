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
  const bool minus = rule.sign && i < s.size() && s[i] == '-';
  if (rule.sign && i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t first = i;
  size_t digits = 0;
  auto readDigits = [&] {
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++digits;
  };
  readDigits();
  const bool point = rule.fraction && i < s.size() && s[i] == '.';
  if (point) {
    ++i;
    readDigits();
  }
  if (digits == 0) return 0;
  // A whole number of a few digits is exactly what strtod would make of it;
  // the door file's counts and limits are all of this kind.
  if (!point && digits <= 9) {
    long v = 0;
    for (size_t k = first; k < i; ++k) v = v * 10 + (s[k] - '0');
    v = std::min(v, rule.limit);
    return minus ? -v : v;
  }
  // strtod reads exactly the characters taken above; a number of any length
  // is held to the limit rather than overflowing.
  double v = std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
  const double limit = static_cast<double>(rule.limit);
  v = std::clamp(v, -limit, limit);
  return std::lround(std::nearbyint(v));
}

}  // namespace tarn
