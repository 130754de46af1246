#pragma once
// Tables of cases: each case runs under a trace line that names its input,
// so a failure says which row of the table failed and with what.
#include <gtest/gtest.h>

#include <source_location>
#include <string>

namespace tarn::test {

// describe(c) gives the case's input as text; body(c) checks it.
template <class Cases, class Describe, class Body>
void ForEachCase(const Cases& cases, Describe describe, Body body,
                 std::source_location at = std::source_location::current()) {
  int index = 0;
  for (const auto& c : cases) {
    ::testing::ScopedTrace trace(at.file_name(), static_cast<int>(at.line()),
                                 "case " + std::to_string(index++) + ": " + std::string(describe(c)));
    body(c);
  }
}

// A parameterised case's test name: its `name` (INSTANTIATE_TEST_SUITE_P's last argument).
struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& p) const {
    return std::string(p.param.name);
  }
};

}  // namespace tarn::test
