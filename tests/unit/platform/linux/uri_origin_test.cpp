#include "platform/linux/uri_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace parlevo {
namespace {

struct OriginCase {
  const char* address;
  const char* origin;  // empty: none
};

TEST(UriOriginTest, ReadsTheOriginOfPlainlyWrittenAddresses) {
  const OriginCase cases[] = {
      {"https://www.example.test/path?query#fragment", "https://www.example.test:443"},
      {"http://example.test", "http://example.test:80"},
      {"HTTPS://WWW.Example.TEST/", "https://www.example.test:443"},
      {"https://example.test:8443/x", "https://example.test:8443"},
      {"http://example.test:443/", "http://example.test:443"},
      {"https://example.test:/", "https://example.test:443"},
      {"https://example.test:0080/", "https://example.test:80"},
      {"https://example.test:65535", "https://example.test:65535"},
      {"http://127.0.0.1:29517/callback?code=1", "http://127.0.0.1:29517"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://[FE80::A]/", "http://[fe80::a]:80"},
      {"https://example.test?query", "https://example.test:443"},
      {"https://example.test#fragment", "https://example.test:443"},
      {"https://under_score.example-test.~/", "https://under_score.example-test.~:443"},
      {"wss://example.test/", "wss://example.test:80"},
      {"x-custom+scheme.1://host", "x-custom+scheme.1://host:80"},
  };
  for (const OriginCase& each : cases) {
    EXPECT_EQ(originOf(each.address), each.origin) << each.address;
  }
}

TEST(UriOriginTest, RefusesAddressesThatParsersCouldReadDifferently) {
  const char* const cases[] = {
      "",
      "example.test",
      "/relative/path",
      "//example.test/",
      "https:example.test",
      "https:/example.test",
      "1https://example.test/",
      "ht tps://example.test/",
      "https://",
      "https:///path",
      "https://:443/",
      "https://user@example.test/",
      "https://user:pass@example.test/",
      "https://evil.test\\@example.test/",
      "https://example.test%2F@evil.test/",
      "https://ex%61mple.test/",
      "https://exa mple.test/",
      "https://ex\xc3\xa4mple.test/",
      "https://example.test:65536/",
      "https://example.test:99999999999999999999/",
      "https://example.test:-1/",
      "https://example.test:+80/",
      "https://example.test:8a/",
      "https://example.test:80:80/",
      "https://[::1/",
      "https://[]/",
      "https://[example.test]/",
      "https://[::1]x/",
      "https://[::1]:x/",
      "https://[::1%25eth0]/",
  };
  for (const char* address : cases) {
    EXPECT_EQ(originOf(address), "") << address;
  }
}

TEST(UriOriginTest, AnEmbeddedNulEndsNothingEarly) {
  EXPECT_EQ(originOf(std::string("https://example.test\0.evil.test/", 32)), "");
}

}  // namespace
}  // namespace parlevo
