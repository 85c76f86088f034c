/*
 * Checks how the Facebook and Twitter hosts are chosen: from an environment variable, else from
 * setSettingFromCode, else a built-in default, with isBareHost deciding which form is accepted.
 * hostSettings() is called anew after a change, since it returns the values in force at that
 * moment. A FakePlatform supplies the environment and the log, and installing another makes the
 * next read start afresh. The last test covers the end of the process, when the settings must
 * still be readable.
 */
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_platform.h"
#include "host/setting_from_code.h"

namespace parlevo {
namespace {

TEST(IsBareHost, AcceptsAHostWithAnOptionalPortOnly) {
  struct Case {
    std::string value;
    bool bare;
  };
  // A colon needs a name before it and a port of at most 65535 after it, so :80, h: and h:65536
  // fail. Characters that would turn the host into a longer URL, such as /, ?, # or @, fail too,
  // and so does an IPv6 address in brackets.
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
  HostSettings s = hostSettings();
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

// Made in code, each host applies from the next read unless the environment sets it; a
// value that is not a host changes nothing.
TEST(HostSettingsTest, EachHostMayBeMadeInCode) {
  struct Case {
    const char* name;
    std::string HostSettings::*field;
  };
  const Case cases[] = {
      {"PARLEVO_GRAPH_HOST", &HostSettings::graphHost},
      {"PARLEVO_FACEBOOK_WEB_HOST", &HostSettings::facebookWebHost},
      {"PARLEVO_FACEBOOK_COOKIE_DOMAIN", &HostSettings::facebookCookieDomain},
      {"PARLEVO_TWITTER_API_HOST", &HostSettings::twitterApiHost},
      {"PARLEVO_TWITTER_WEB_HOST", &HostSettings::twitterWebHost},
  };
  for (const auto& c : cases) {
    testing::FakePlatform fake;
    // The variable has to be unset here, because it would win over the value made in code.
    fake.environment.values.erase(c.name);
    setSettingFromCode(c.name, "127.0.0.1:7");
    EXPECT_EQ(hostSettings().*c.field, "127.0.0.1:7") << c.name;
    setSettingFromCode(c.name, "127.0.0.1:8/path");
    EXPECT_EQ(hostSettings().*c.field, "127.0.0.1:7") << c.name;
    fake.environment.values[c.name] = "127.0.0.1:9";
    setSettingFromCode(c.name, "127.0.0.1:6");
    EXPECT_EQ(hostSettings().*c.field, "127.0.0.1:9") << c.name;
    EXPECT_EQ(fake.log.take(),
              std::vector<std::string>{"_parlevoSetSetting ignoring " + std::string(c.name) +
                                       ": not a host name with an optional port"})
        << c.name;
  }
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

// The usage report's detached worker may still read the settings while exit handlers
// run: they must outlive every static destructor. The handler registered before the
// settings were first read runs after the statics made since are destroyed.
TEST(HostSettingsAtExit, AreStillReadableAfterStaticDestruction) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The handler leaves through _Exit with 0 if the host is intact and 3 if not, which replaces the
  // 1 passed to std::exit. A child whose handler did not get that far would therefore not end with
  // 0.
  EXPECT_EXIT(
      {
        std::atexit([] {
          // These 38 characters are more than common std::string implementations keep inside the
          // object, so a destroyed string would have given its memory back.
          const bool intact = hostSettings().graphHost == "graph.host.of.a.long.name.example:8443";
          std::_Exit(intact ? 0 : 3);
        });
        auto* fake = new testing::FakePlatform();  // left installed for the exit handler
        fake->environment.values["PARLEVO_GRAPH_HOST"] = "graph.host.of.a.long.name.example:8443";
        EXPECT_EQ(hostSettings().graphHost, "graph.host.of.a.long.name.example:8443");
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace parlevo
