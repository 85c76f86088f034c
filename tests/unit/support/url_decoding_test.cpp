/*
 * Checks percent decoding, the splitting of form text into ordered fields, and the lookup of a
 * field that must occur once.
 */
#include "support/url_decoding.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

TEST(PercentDecoded, DecodesEachEscapeOnceAndReadsPlusAsAskedFor) {
  struct Case {
    std::string text;
    bool plusIsSpace;
    std::string decoded;
  };
  // Decoding is a single pass, so %257C gives %7C and not a bar. Incomplete or invalid escapes
  // stay as they are.
  const Case cases[] = {
      {"a%7Cb", false, "a|b"}, {"%257C", false, "%7C"}, {"a+b", false, "a+b"},
      {"a+b", true, "a b"},    {"%2B", true, "+"},      {"100%", false, "100%"},
      {"%4", false, "%4"},     {"%zz", false, "%zz"},   {"%e2%82%ac", false, "\xE2\x82\xAC"},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percentDecoded(c.text, c.plusIsSpace), c.decoded) << c.text;
}

TEST(FormFields, SplitsDecodesAndKeepsTheOrder) {
  // The empty piece between && is skipped, but a field without a value or without a name is kept.
  EXPECT_EQ(formFields("b=2&a=x+y%26z&&flag&=v"),
            (FormFields{{"b", "2"}, {"a", "x y&z"}, {"flag", ""}, {"", "v"}}));
  EXPECT_EQ(formFields(""), FormFields{});
}

TEST(OnlyField, IsAbsentWhenMissingOrRepeated) {
  FormFields fields{{"state", "1"}, {"other", "2"}, {"twice", "a"}, {"twice", "a"}};
  EXPECT_EQ(onlyField(fields, "state"), "1");
  EXPECT_EQ(onlyField(fields, "missing"), std::nullopt);
  // Repeated fields count as absent even when their values agree.
  EXPECT_EQ(onlyField(fields, "twice"), std::nullopt);
}

}  // namespace
}  // namespace parlevo
