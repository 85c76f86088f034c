/*
 * Pins down, with literal expected strings, how a query value is percent-escaped and how a URL is
 * joined from a base and optional parameters. Escaping is tested by chosen samples and then by a
 * sweep over the 128 ASCII codes. The joining test relies on the same escaping for its values.
 */
#include "support/url_query.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

TEST(UrlEncodeValue, EscapesExactlyTheQuerySet) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The last input gives its length of 3, since a plain literal would end at the NUL byte and
  // leave it untested.
  const Case cases[] = {
      {"a b&c", "a%20b%26c"},
      {"x+y=z?", "x%2By%3Dz%3F"},
      {"100%", "100%25"},
      {"%20", "%2520"},
      {"/:;@$,", "/:;@$,"},
      {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
      {"caf\xC3\xA9", "caf%C3%A9"},
      {"#frag", "%23frag"},
      {"\"<>[\\]^`{|}", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D"},
      {"\x01\x1F\x7F", "%01%1F%7F"},
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},
      {"", ""},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(urlEncodeValue(c.in), c.out) << c.in;
}

TEST(UrlEncodeValue, KeepsOrEscapesEveryAsciiCharacterAsDocumented) {
  const std::string kept =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'();/:@$,";
  for (int c = 0; c < 128; ++c) {
    std::string in(1, static_cast<char>(c));
    bool keep = kept.find(static_cast<char>(c)) != std::string::npos;
    // An escape is a percent sign and two hex digits, so one byte grows to three.
    EXPECT_EQ(urlEncodeValue(in).size(), keep ? 1u : 3u) << c;
  }
}

TEST(GenerateURL, JoinsEscapedPairs) {
  const std::string base = "https://h/dialog/feed";
  EXPECT_EQ(generateURL(base, std::nullopt), base);
  EXPECT_EQ(generateURL(base, QueryParameters{}), base + "?");
  EXPECT_EQ(generateURL(base, QueryParameters{{"k", ""}}), base + "?k=");
  EXPECT_EQ(generateURL(base, QueryParameters{{"a", "1 2"}, {"b", "x&y"}}),
            base + "?a=1%202&b=x%26y");
  // Only values are escaped; a key is written as it stands.
  EXPECT_EQ(generateURL(base, QueryParameters{{"k&=", "v"}}), base + "?k&==v");
  EXPECT_EQ(generateURL("https://h/p?x=1", QueryParameters{{"y", "2"}}), "https://h/p?x=1?y=2");
}

}  // namespace
}  // namespace parlevo
