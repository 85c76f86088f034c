#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "facebook/facebook_web_view_controller.h"
#include "facebook/float_value.h"
#include "facebook/like_match.h"
#include "facebook/permission_text.h"
#include "named_cases.h"
#include "support/address_match.h"
#include "support/case_folding.h"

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

struct ParameterCase {
  const char* name;
  std::string parameter;
  std::string url;
  std::optional<std::string> value;
};

class ParameterExtraction : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterExtraction, CutsTheRawValue) {
  const auto& c = GetParam();
  EXPECT_EQ(FacebookWebViewController::extractParameter(c.parameter, c.url), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterExtraction,
    ::testing::Values(
        ParameterCase{"in_fragment",
                      "access_token=", "https://h/p#access_token=AB%2Bc&expires_in=60", "AB%2Bc"},
        ParameterCase{"last_value_runs_to_the_end", "expires_in=", "h#access_token=x&expires_in=60",
                      "60"},
        ParameterCase{"name_in_capitals", "access_token=", "h#ACCESS_TOKEN=Tok&x=1", "Tok"},
        ParameterCase{"empty_value", "access_token=", "h#access_token=&expires_in=60", ""},
        ParameterCase{"plus_stays_plus", "error_description=", "h?error_description=Some+text",
                      "Some+text"},
        ParameterCase{"inside_a_longer_name", "token=", "h?access_token=T&token=U", "T"},
        ParameterCase{"first_occurrence", "a=", "h?a=1&a=2", "1"},
        ParameterCase{"missing", "access_token=", "h#error=x", std::nullopt}),
    testing::caseName);

struct FloatCase {
  const char* name;
  std::string text;
  double value;
};

class FloatValue : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatValue, ReadsTheLeadingNumberInSinglePrecision) {
  EXPECT_EQ(floatValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatValue,
    ::testing::Values(
        FloatCase{"zero", "0", 0}, FloatCase{"letters", "abc", 0}, FloatCase{"empty", "", 0},
        FloatCase{"fraction", "3600.5", 3600.5},
        FloatCase{"leading_space_trailing_letters", " 42xyz", 42},
        FloatCase{"exponent", "1e3", 1000}, FloatCase{"above_two_to_the_24", "16777217", 16777216},
        FloatCase{"single_precision_step", "0.1", static_cast<double>(0.1f)},
        FloatCase{"plus_sign", "+2", 2}, FloatCase{"minus_sign", "-2.5", -2.5},
        FloatCase{"point_first", ".5", 0.5}, FloatCase{"point_last", "7.", 7},
        FloatCase{"dangling_exponent", "5e", 5}, FloatCase{"dangling_signed_exponent", "5e+", 5},
        FloatCase{"sign_only", "-", 0}, FloatCase{"point_only", ".", 0},
        FloatCase{"hex_is_not_read", "0x10", 0}, FloatCase{"overflow", "1e39", HUGE_VAL},
        FloatCase{"negative_overflow", "-1e39", -HUGE_VAL}, FloatCase{"underflow", "1e-60", 0},
        FloatCase{"long_digit_run_overflows", std::string(50, '9'), HUGE_VAL}),
    testing::caseName);

struct LikeCase {
  const char* name;
  std::string stored;
  std::string pattern;
  bool matches;
};

class CaseInsensitiveLike : public ::testing::TestWithParam<LikeCase> {};

TEST_P(CaseInsensitiveLike, MatchesTheWholeText) {
  EXPECT_EQ(isCaseInsensitiveLike(GetParam().stored, GetParam().pattern), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseInsensitiveLike,
    ::testing::Values(LikeCase{"same", "email,user_likes", "email,user_likes", true},
                      LikeCase{"case", "EMAIL,User_Likes", "email,user_likes", true},
                      LikeCase{"order_matters", "email,user_likes", "user_likes,email", false},
                      LikeCase{"subset_fails", "email,user_likes", "email", false},
                      LikeCase{"superset_fails", "email", "email,user_likes", false},
                      LikeCase{"star_matches_anything", "email,user_likes", "*", true},
                      LikeCase{"star_matches_nothing", "", "*", true},
                      LikeCase{"star_inside", "email,user_likes", "email*likes", true},
                      LikeCase{"star_backtracks", "abcbcd", "a*bcd", true},
                      LikeCase{"question_is_one_character", "email", "e?ail", true},
                      LikeCase{"question_needs_a_character", "emil", "em?il", false},
                      LikeCase{"question_takes_one_code_point", "caf\xC3\xA9", "caf?", true},
                      LikeCase{"empty_both", "", "", true},
                      LikeCase{"empty_pattern", "email", "", false},
                      LikeCase{"accented_case", "CAF\xC3\x89", "caf\xC3\xA9", true},
                      LikeCase{"greek_final_sigma", "\xCF\x82", "\xCE\xA3", true},
                      LikeCase{"cyrillic", "\xD0\x94\xD0\x90", "\xD0\xB4\xD0\xB0", true},
                      LikeCase{"different_letters", "caf\xC3\xA9", "cafe", false}),
    testing::caseName);

TEST(SimpleCaseFold, FoldsOneCodePointToOne) {
  EXPECT_EQ(simpleCaseFold(U'A'), U'a');
  EXPECT_EQ(simpleCaseFold(U'a'), U'a');
  EXPECT_EQ(simpleCaseFold(U'\u00C0'), U'\u00E0');
  EXPECT_EQ(simpleCaseFold(U'\u0100'), U'\u0101');  // every other code point in its run
  EXPECT_EQ(simpleCaseFold(U'\u0101'), U'\u0101');
  EXPECT_EQ(simpleCaseFold(U'\u1E9E'), U'\u00DF');  // capital sharp s: one code point
  EXPECT_EQ(simpleCaseFold(U'\u212A'), U'k');       // Kelvin sign
  EXPECT_EQ(simpleCaseFold(U'\U00010400'), U'\U00010428');
  EXPECT_EQ(simpleCaseFold(U'\u4E2D'), U'\u4E2D');
}

struct SplitCase {
  const char* name;
  std::optional<std::string> text;
  std::optional<PermissionList> list;
};

class PermissionSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PermissionSplit, CutsAtEveryCommaAndJoinsBack) {
  EXPECT_EQ(permissionList(GetParam().text), GetParam().list);
  EXPECT_EQ(permissionText(GetParam().list), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionSplit,
    ::testing::Values(SplitCase{"absent", std::nullopt, std::nullopt},
                      SplitCase{"empty", "", PermissionList{""}},
                      SplitCase{"two", "email,user_likes", PermissionList{"email", "user_likes"}},
                      SplitCase{"empty_name_kept", "a,,b", PermissionList{"a", "", "b"}},
                      SplitCase{"no_trimming", " a , b", PermissionList{" a ", " b"}},
                      SplitCase{"trailing_comma", "a,", PermissionList{"a", ""}}),
    testing::caseName);

}  // namespace
}  // namespace parlevo
