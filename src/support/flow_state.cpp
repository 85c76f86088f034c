#include "support/flow_state.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace parlevo {

std::string newFlowState() {
  // The kernel's generator: no seeded engine, no CPU instruction taken on trust, and no
  // file descriptor that a process out of them could not open.
  unsigned char bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string state;
  for (unsigned char byte : bytes) {
    state += kHex[byte >> 4];
    state += kHex[byte & 0xF];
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
