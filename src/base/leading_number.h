#pragma once
// The number a text starts with: how the program reads a count, a port, a
// colour sequence's parameter and PICK=. Leading blanks are skipped, then an
// optional sign, digits and a decimal fraction; reading stops at the first
// character that cannot belong to the number, and the value is rounded to a
// whole number, halves to even. A text without digits there is 0.
#include <string_view>

namespace tarn {

// Where a caller reads less than the whole rule, the part it leaves out.
struct NumberRule {
  bool sign = true;          // a leading + or - belongs to the number
  bool fraction = true;      // false: reading stops at a decimal point
  bool tabs = false;         // tabs are skipped with the leading blanks
  long limit = 1000000000;   // the value is held to -limit..limit
};

long LeadingNumber(std::string_view text, NumberRule rule = {});

}  // namespace tarn
