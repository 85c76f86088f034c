#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace parlevo::testing {

// A case of a parameterised test that carries its own `name`.
template <typename Case>
concept NamedCase = requires(const Case& c) {
  std::string(c.name);
};

// Names each instantiated test after its case: INSTANTIATE_TEST_SUITE_P's last argument.
struct CaseName {
  template <NamedCase Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
inline constexpr CaseName caseName;

// A failing case prints as its name rather than its bytes. GoogleTest looks for PrintTo
// beside the case's type, so a test file brings it in there with `using testing::PrintTo;`.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace parlevo::testing
