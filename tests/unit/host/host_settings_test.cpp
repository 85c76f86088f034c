#include "host/host_settings.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace parlevo {
namespace {

TEST(IsBareHost, AcceptsAHostWithAnOptionalPortOnly) {
  struct Case {
    std::string value;
    bool bare;
  };
  const Case cases[] = {
      {"graph.facebook.com", true},
      {"127.0.0.1:8443", true},
      {"my-host", true},
      {"h:65535", true},
      {"h:65536", false},
      {"h:", false},
      {":80", false},
      {"", false},
      {"h:80:81", false},
      {"h/path", false},
      {"h?x=1", false},
      {"h#f", false},
      {"user@h", false},
      {"h h", false},
      {"h:8x", false},
      {"[::1]:80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBareHost(c.value), c.bare) << c.value;
}

TEST(HostSettingsTest, UnsetOrEmptyMeansTheDefault) {
  testing::FakePlatform fake;
  fake.environment.values.clear();
  fake.environment.values["PARLEVO_TWITTER_WEB_HOST"] = "";
  const HostSettings& s = hostSettings();
  EXPECT_EQ(s.graphHost, "graph.facebook.com");
  EXPECT_EQ(s.facebookWebHost, "www.facebook.com");
  EXPECT_EQ(s.facebookCookieDomain, "facebook.com");
  EXPECT_EQ(s.twitterApiHost, "api.twitter.com");
  EXPECT_EQ(s.twitterWebHost, "twitter.com");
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
  testing::FakePlatform second;
  second.environment.values["PARLEVO_GRAPH_HOST"] = "127.0.0.1:2";
  EXPECT_EQ(hostSettings().graphHost, "127.0.0.1:2");
}

}  // namespace
}  // namespace parlevo
