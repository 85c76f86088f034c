/*
 * Checks that flow states are fresh random hex text and that only an identical, non-empty value
 * matches one.
 */
#include "support/flow_state.h"

#include <gtest/gtest.h>

#include <set>

namespace parlevo {
namespace {

TEST(FlowState, HoldsOneHundredTwentyEightFreshBitsAsHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string state = newFlowState();
    // 32 hex digits of four bits each make 128 bits.
    EXPECT_EQ(state.size(), 32u);
    EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos) << state;
    seen.insert(state);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(FlowState, MatchesOnlyTheExactValue) {
  const std::string state = newFlowState();
  struct Case {
    std::string expected;
    std::string given;
    bool matches;
  };
  // Covers a shorter, a longer and a one-digit-different value, and a difference in case. Two
  // empty strings don't match either, so a state that was never set accepts nothing.
  const Case cases[] = {
      {state, state, true},
      {state, state.substr(0, 31), false},
      {state, state + "0", false},
      {state, "", false},
      {state, state.substr(0, 31) + (state[31] == '0' ? "1" : "0"), false},
      {"00ab", "00AB", false},
      {"", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesFlowState(c.expected, c.given), c.matches) << c.given;
}

}  // namespace
}  // namespace parlevo
