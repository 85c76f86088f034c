/*
 * Checks how host overrides from the environment are validated, defaulted and then built into the
 * Facebook and Twitter addresses. Each test installs a FakePlatform, fills its environment before
 * it first asks for the settings or an endpoint, and reads the result through hostSettings() or
 * the endpoint functions. The fake's log shows whether a value was refused.
 */
#include "plugin/host_settings.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "plugin/endpoints.h"

namespace parlevo {
namespace {

TEST(IsBareHost, AcceptsAHostWithAnOptionalPortOnly) {
  struct Case {
    std::string value;
    bool bare;
  };
  // A colon needs a host before it and a port after it. The port must be all digits and fit 16
  // bits, so h:65535 passes and h:65536 does not. A second colon is refused, which also rules out
  // the bracketed IPv6 form.
  const Case cases[] = {
      {"graph.facebook.com", true}, {"127.0.0.1:8443", true},  {"my-host", true},
      {"h:65535", true},            {"h:65536", false},        {"h:", false},
      {":80", false},               {"", false},               {"h:80:81", false},
      {"h/path", false},            {"h?x=1", false},          {"h#f", false},
      {"user@h", false},            {"h h", false},            {"h:8x", false},
      {"[::1]:80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBareHost(c.value), c.bare) << c.value;
}

TEST(HostSettingsTest, UnsetOrEmptyMeansTheDefault) {
  testing::FakePlatform fake;
  fake.environment.values.clear();
  // One setting is empty and the others are absent, so both ways to a default are covered.
  fake.environment.values["PARLEVO_TWITTER_WEB_HOST"] = "";
  const HostSettings& s = hostSettings();
  EXPECT_EQ(s.graphHost, "graph.facebook.com");
  EXPECT_EQ(s.facebookWebHost, "www.facebook.com");
  EXPECT_EQ(s.facebookCookieDomain, "facebook.com");
  EXPECT_EQ(s.twitterApiHost, "api.twitter.com");
  EXPECT_EQ(s.twitterWebHost, "twitter.com");
  EXPECT_FALSE(s.extraCaFile.has_value());
  // An empty value counts as unset, so it logs nothing, unlike a malformed one.
  EXPECT_TRUE(fake.log.take().empty());
}

TEST(HostSettingsTest, AValueThatIsNotAHostIsIgnoredWithOneLine) {
  testing::FakePlatform fake;
  fake.environment.values["PARLEVO_GRAPH_HOST"] = "127.0.0.1:9/evil?x=";
  EXPECT_EQ(hostSettings().graphHost, "graph.facebook.com");
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"ignoring host setting PARLEVO_GRAPH_HOST: "
                                                      "not a host name with an optional port"});
}

TEST(HostSettingsTest, EachInstalledPlatformIsReadAfresh) {
  {
    testing::FakePlatform first;
    first.environment.values["PARLEVO_GRAPH_HOST"] = "127.0.0.1:1";
    EXPECT_EQ(hostSettings().graphHost, "127.0.0.1:1");
  }
  // A setting remembered from the first platform would show here as port 1.
  testing::FakePlatform second;
  second.environment.values["PARLEVO_GRAPH_HOST"] = "127.0.0.1:2";
  EXPECT_EQ(hostSettings().graphHost, "127.0.0.1:2");
}

TEST(Endpoints, AreBuiltFromTheSettingsAsConfigured) {
  testing::FakePlatform fake;
  // Each setting gets its own port or address, so an endpoint built from the wrong one fails the
  // comparison.
  fake.environment.values = {{"PARLEVO_GRAPH_HOST", "127.0.0.1:1"},
                             {"PARLEVO_FACEBOOK_WEB_HOST", "127.0.0.1:2"},
                             {"PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.3"},
                             {"PARLEVO_TWITTER_API_HOST", "127.0.0.1:4"},
                             {"PARLEVO_TWITTER_WEB_HOST", "127.0.0.1:5"}};
  using namespace endpoints;
  EXPECT_EQ(facebookAuthorize("id", "a,b"),
            "https://127.0.0.1:1/oauth/authorize?client_id=id&redirect_uri=http://127.0.0.1:2/"
            "connect/login_success.html&scope=a,b&type=user_agent&display=popup");
  // Without a scope the parameter disappears altogether, while an empty client id still leaves
  // client_id= in place.
  EXPECT_EQ(facebookAuthorize("", std::nullopt),
            "https://127.0.0.1:1/oauth/authorize?client_id=&redirect_uri=http://127.0.0.1:2/"
            "connect/login_success.html&type=user_agent&display=popup");
  EXPECT_EQ(facebookUiServer(), "http://127.0.0.1:2/connect/uiserver.php");
  EXPECT_EQ(facebookDialogBase(), "https://127.0.0.1:2/dialog/");
  EXPECT_EQ(facebookUsageReport(), "https://127.0.0.1:2/impression.php");
  EXPECT_EQ(facebookCookieHttp(), "http://127.0.0.3");
  EXPECT_EQ(facebookCookieHttps(), "https://127.0.0.3");
  EXPECT_EQ(twitterAuthorize("t&k=v"), "https://127.0.0.1:4/oauth/authorize?oauth_token=t&k=v");
  EXPECT_EQ(twitterIntentBase(), "https://127.0.0.1:5/intent/tweet?");
  EXPECT_EQ(twitterIntentCompletePrefix(), "https://127.0.0.1:5/intent/tweet/complete");
  EXPECT_EQ(twitterStatusUpload(), "https://127.0.0.1:4/1.1/statuses/update_with_media.json");
}

}  // namespace
}  // namespace parlevo
