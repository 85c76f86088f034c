/*
 * Four text functions are checked here through tables of cases: cutting a parameter out of an
 * address, reading a number, matching permissions with wildcards, and splitting a permission list.
 * They take and return plain values, so no fake platform is needed and no case depends on another.
 * An optional result keeps "absent" apart from "empty", a difference the tables test on purpose.
 * Each row's name goes through caseName into the test's name, so it must be unique within its
 * suite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "facebook/float_value.h"
#include "facebook/like_match.h"
#include "facebook/login_address.h"
#include "facebook/permission_text.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

struct ParameterCase {
  const char* name;
  std::string parameter;
  std::string url;
  // Absent when the parameter does not occur; an empty string when it occurs with nothing after
  // it.
  std::optional<std::string> value;
};

class ParameterExtraction : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterExtraction, CutsTheRawValue) {
  const auto& c = GetParam();
  EXPECT_EQ(extractParameter(c.parameter, c.url), c.value);
}

// The parameter is passed with its equals sign and found by a plain search that ignores case, with
// no look at what stands before it. So "token=" is first found inside "access_token=" and gives T,
// not U. The value runs to the next & or to the end and keeps its case and escapes.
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
  // Exact equality is intended, as the rounding to single precision is part of what is tested.
  EXPECT_EQ(floatValue(GetParam().text), GetParam().value);
}

// A float has 24 significant bits, so 16777217, which is 2^24 + 1, reads as 16777216. Reading
// stops at the first character that does not fit: "5e+" gives 5, and "0x10" gives 0 because it
// stops at the x. Text without a number gives 0. Values beyond the float range become infinity
// with their sign, and those below the smallest normal float become 0.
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
        FloatCase{"below_the_smallest_normal", "-1e-40", 0},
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

// The pattern has to cover the whole stored text, so neither a subset nor a superset of names
// matches. For "abcbcd" against "a*bcd" the star must give up its first try at the early "bc" and
// take "bc" itself, leaving "bcd". Letters compare by code point with case folded: the two bytes
// of an accented e count as one character for ?, and final sigma equals capital sigma, but an
// accented e never equals a plain one.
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

struct SplitCase {
  const char* name;
  std::optional<std::string> text;
  std::optional<PermissionList> list;
};

class PermissionSplit : public ::testing::TestWithParam<SplitCase> {};

// Each row is tested both ways, so splitting must lose nothing: spaces and empty names stay, and
// "a," gives a second, empty name. Empty text gives a list with one empty name, not an empty list,
// while absent text gives no list.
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
