#pragma once

#include <string_view>

namespace parlevo {

// Whether an address leads to the page of a fixed "http://" address: past the scheme
// ("https://" when the address begins with exactly that, otherwise any first 7
// characters), the address begins with the target's host and path, ignoring ASCII
// case. What follows (more path, query, fragment) does not matter. Any thread.
bool addressMatches(std::string_view address, std::string_view target);

}  // namespace parlevo
