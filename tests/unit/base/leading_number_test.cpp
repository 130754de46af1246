// The one leading-number rule, whole and with each part a caller leaves out.
#include "base/leading_number.h"

#include <gtest/gtest.h>

#include <string>

#include "config/door_file.h"
#include "config/setup_config.h"
#include "support/table_case.h"

namespace tarn {
namespace {

constexpr NumberRule kWhole{};
constexpr NumberRule kNoSign{.sign = false};
constexpr NumberRule kNoFraction{.fraction = false};
constexpr NumberRule kTabs{.tabs = true};
constexpr NumberRule kSmall{.limit = 32767};

TEST(LeadingNumber, Table) {
  struct Case {
    const char* text;
    NumberRule rule;
    long want;
  };
  const Case cases[] = {
      {"", kWhole, 0},
      {"AUTO", kWhole, 0},
      {"   42", kWhole, 42},
      {"42abc", kWhole, 42},
      {"19200 ", kWhole, 19200},
      {"007", kWhole, 7},
      {"-3", kWhole, -3},
      {"+3", kWhole, 3},
      {"- 3", kWhole, 0},  // the sign must touch the digits
      {"-", kWhole, 0},
      {".", kWhole, 0},
      // Rounded, halves to the even neighbour.
      {"2.5", kWhole, 2},
      {"3.5", kWhole, 4},
      {"2.6", kWhole, 3},
      {"-2.5", kWhole, -2},
      {".6", kWhole, 1},
      {"7.", kWhole, 7},
      // Reading stops at the first character that cannot belong: no
      // exponent, no second point, no digit groups.
      {"1e5", kWhole, 1},
      {"1.2.3", kWhole, 1},
      {"1,500", kWhole, 1},
      {"4 5", kWhole, 4},
      // Held to the limit instead of overflowing.
      {"99999999999999999999", kWhole, 1000000000},
      {"-99999999999999999999", kWhole, -1000000000},
      {"40000", kSmall, 32767},
      {"-40000", kSmall, -32767},
      {"32767.4", kSmall, 32767},
      {"999999999", kWhole, 999999999},
      {"1000000001", kWhole, 1000000000},
      {"-0", kWhole, 0},
      // The parts a caller leaves out.
      {"-3", kNoSign, 0},
      {"+3", kNoSign, 0},
      {" 2.5", kNoSign, 2},
      {"2.6", kNoFraction, 2},
      {"-2.6", kNoFraction, -2},
      {"\t5", kWhole, 0},
      {"\t 5", kTabs, 5},
  };
  test::ForEachCase(
      cases, [](const Case& c) { return std::string("\"") + c.text + "\""; },
      [](const Case& c) { EXPECT_EQ(LeadingNumber(c.text, c.rule), c.want); });
}

// The configuration's values and the door file read by the one rule with
// their own parts: a value stops at a decimal point, the door file skips tabs.
TEST(LeadingNumber, ConfigValuesAndDoorFile) {
  EXPECT_EQ(TextToNumber("2.6"), 2);
  EXPECT_EQ(TextToNumber(" -4"), -4);
  EXPECT_EQ(TextToNumber("\t4"), 0);
  EXPECT_EQ(DoorNumber("2.6"), 3);
  EXPECT_EQ(DoorNumber("\t4"), 4);
}

}  // namespace
}  // namespace tarn
