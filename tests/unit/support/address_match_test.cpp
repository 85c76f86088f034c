/*
 * Checks addressMatches, which decides whether an address has reached a target page by comparing
 * what follows the scheme.
 */
#include "support/address_match.h"

#include <gtest/gtest.h>

#include <string>

#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

struct MatchCase {
  const char* name;
  std::string address;
  bool matches;
};

class AddressTail : public ::testing::TestWithParam<MatchCase> {};

constexpr const char* kTarget = "http://www.example.test:8080/connect/login_success.html";

// The target's host and path must be a prefix of the address's, ignoring case, so a fragment, a
// query or more path after it still matches.
TEST_P(AddressTail, ComparesHostAndPathPastTheScheme) {
  EXPECT_EQ(addressMatches(GetParam().address, kTarget), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTail,
    ::testing::Values(
        MatchCase{"http", "http://www.example.test:8080/connect/login_success.html", true},
        MatchCase{"https_with_fragment",
                  "https://www.example.test:8080/connect/login_success.html#access_token=t", true},
        MatchCase{"host_and_path_in_capitals",
                  "http://WWW.EXAMPLE.TEST:8080/CONNECT/LOGIN_SUCCESS.HTML", true},
        MatchCase{"scheme_in_capitals_drops_only_seven",
                  "HTTPS://www.example.test:8080/connect/login_success.html", false},
        MatchCase{"any_seven_characters_count_as_scheme",
                  "xxxxxxxwww.example.test:8080/connect/login_success.html", true},
        MatchCase{"more_path_after_the_target",
                  "http://www.example.test:8080/connect/login_success.html/more?x=1", true},
        MatchCase{"tail_one_short", "http://www.example.test:8080/connect/login_success.htm",
                  false},
        MatchCase{"other_host", "http://www.example.tes:8080/connect/login_success.html", false},
        MatchCase{"shorter_than_scheme", "http:/", false}, MatchCase{"empty", "", false}),
    testing::caseName);

}  // namespace
}  // namespace parlevo
