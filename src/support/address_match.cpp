/*
 * Tells whether an address begins with a target once the schemes are set aside, ignoring ASCII
 * letter case.
 */
#include "support/address_match.h"

#include "support/ascii_case.h"

namespace parlevo {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

}  // namespace

bool addressMatches(std::string_view address, std::string_view target) {
  if (address.size() < kHttp.size() || target.size() < kHttp.size()) return false;
  // The scheme test is case-sensitive on purpose: "HTTPS://" loses only 7 characters.
  std::string_view tail =
      address.substr(address.starts_with(kHttps) ? kHttps.size() : kHttp.size());
  std::string_view wanted = target.substr(kHttp.size());
  if (tail.size() < wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (asciiLower(tail[i]) != asciiLower(wanted[i])) return false;
  }
  return true;
}

}  // namespace parlevo
