#include "support/flow_state.h"

#include <random>

namespace parlevo {

std::string newFlowState() {
  // The system's entropy source, not a seeded engine: the value must not be guessable.
  std::random_device device;
  constexpr char kHex[] = "0123456789abcdef";
  std::string state;
  for (int word = 0; word < 4; ++word) {
    std::random_device::result_type bits = device();
    for (int nibble = 0; nibble < 8; ++nibble) {
      state += kHex[bits & 0xF];
      bits >>= 4;
    }
  }
  return state;
}

bool matchesFlowState(std::string_view expected, std::string_view given) {
  // The length is no secret: every state has the same.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace parlevo
