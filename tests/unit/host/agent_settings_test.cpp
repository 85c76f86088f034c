/*
 * Follows the login agent, loopback port, browser timeout and client token from their two sources,
 * environment variables and setSettingFromCode, to the AgentSettings that agentSettings() returns.
 * The tests work on a FakePlatform, whose environment they fill and whose log they read, and
 * settings made in code last only as long as that platform. They pin the defaults, the accepted
 * range of each value, the precedence between the sources and the exact log lines, in which a
 * refused value does not appear.
 */
#include "host/agent_settings.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "host/setting_from_code.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;

AgentSettings withAgent(LoginAgent agent) {
  AgentSettings s;
  s.agent = agent;
  return s;
}
AgentSettings withPort(int port) {
  AgentSettings s;
  s.loopbackPort = port;
  return s;
}
AgentSettings withTimeout(std::chrono::seconds timeout) {
  AgentSettings s;
  s.browserTimeout = timeout;
  return s;
}
AgentSettings withClientToken(std::string token) {
  AgentSettings s;
  s.facebookClientToken = std::move(token);
  return s;
}

// Compares all four fields, so a case that sets one setting also shows that the other three kept
// their defaults.
void expectSettings(const AgentSettings& s, const AgentSettings& expected,
                    const std::string& what) {
  EXPECT_EQ(s.agent, expected.agent) << what;
  EXPECT_EQ(s.loopbackPort, expected.loopbackPort) << what;
  EXPECT_EQ(s.browserTimeout, expected.browserTimeout) << what;
  EXPECT_EQ(s.facebookClientToken, expected.facebookClientToken) << what;
}

TEST(AgentSettingsTest, UnsetOrEmptyMeansTheDefaults) {
  testing::FakePlatform fake;
  // An empty variable counts as unset, so it gives the 300 second default without a log line,
  // unlike a malformed one.
  fake.environment.values["PARLEVO_BROWSER_TIMEOUT"] = "";
  AgentSettings s = agentSettings();
  EXPECT_EQ(s.agent, LoginAgent::Automatic);
  EXPECT_EQ(s.loopbackPort, 29517);
  EXPECT_EQ(s.browserTimeout, 300s);
  EXPECT_EQ(s.facebookClientToken, "");
  EXPECT_TRUE(fake.log.take().empty());
}

// Each value read from the environment and, the same, made in code; a refused one made in
// code changes nothing and says so in one line, without the value.
TEST(AgentSettingsTest, EachValueIsTakenOrIgnoredWithOneLine) {
  const std::string agentLine = "PARLEVO_LOGIN_AGENT: neither window, browser nor device";
  const std::string portLine = "PARLEVO_LOOPBACK_PORT: not a port number from 0 to 65535";
  const std::string timeoutLine =
      "PARLEVO_BROWSER_TIMEOUT: not a whole number of seconds from 1 to 86400";
  const std::string tokenLine =
      "PARLEVO_FACEBOOK_CLIENT_TOKEN: not a client token: up to 256 letters, digits, '-' or '_'";
  struct Case {
    const char* name;
    std::string value;
    AgentSettings expected;
    std::string line;  // empty: none
  };
  // An expected value of {} is a default AgentSettings, so a refused text must fall back and not
  // be clamped: port 65536 gives 29517, not 65535. The cases sit on both sides of each limit, and
  // " 80" and "30s" show that the whole text has to be the number.
  const Case cases[] = {
      {"PARLEVO_LOGIN_AGENT", "window", withAgent(LoginAgent::Window), ""},
      {"PARLEVO_LOGIN_AGENT", "browser", withAgent(LoginAgent::Browser), ""},
      {"PARLEVO_LOGIN_AGENT", "device", withAgent(LoginAgent::Device), ""},
      {"PARLEVO_LOGIN_AGENT", "Browser", {}, agentLine},
      {"PARLEVO_LOOPBACK_PORT", "0", withPort(0), ""},
      {"PARLEVO_LOOPBACK_PORT", "65535", withPort(65535), ""},
      {"PARLEVO_LOOPBACK_PORT", "65536", {}, portLine},
      {"PARLEVO_LOOPBACK_PORT", "-1", {}, portLine},
      {"PARLEVO_LOOPBACK_PORT", " 80", {}, portLine},
      {"PARLEVO_BROWSER_TIMEOUT", "1", withTimeout(1s), ""},
      {"PARLEVO_BROWSER_TIMEOUT", "86400", withTimeout(86400s), ""},
      {"PARLEVO_BROWSER_TIMEOUT", "0", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "86401", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "1.5", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "30s", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "99999999999", {}, timeoutLine},
      {"PARLEVO_FACEBOOK_CLIENT_TOKEN", "0123abcdef_X-y", withClientToken("0123abcdef_X-y"), ""},
      {"PARLEVO_FACEBOOK_CLIENT_TOKEN", std::string(256, 'a'),
       withClientToken(std::string(256, 'a')), ""},
      {"PARLEVO_FACEBOOK_CLIENT_TOKEN", std::string(257, 'a'), {}, tokenLine},
      {"PARLEVO_FACEBOOK_CLIENT_TOKEN", "secret&scope=x", {}, tokenLine},
      {"PARLEVO_FACEBOOK_CLIENT_TOKEN", "secret token", {}, tokenLine},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + "=" + c.value;
    std::vector<std::string> environmentLines;
    std::vector<std::string> codeLines;
    // Both sources give the same reason; only the prefix tells a refusal in the environment from
    // one made in code.
    if (!c.line.empty()) {
      environmentLines.push_back("ignoring " + c.line);
      codeLines.push_back("_parlevoSetSetting ignoring " + c.line);
    }
    {
      // This platform has its own block so that it is gone before the next one is installed, and
      // its variable cannot decide how the value made in code is read.
      testing::FakePlatform fake;
      fake.environment.values[c.name] = c.value;
      expectSettings(agentSettings(), c.expected, "environment " + what);
      EXPECT_EQ(fake.log.take(), environmentLines) << what;
    }
    testing::FakePlatform fake;
    setSettingFromCode(c.name, c.value);
    // A value made in code is judged when it is set, so its line is there before any read; the
    // second look at the log shows that reading adds none.
    EXPECT_EQ(fake.log.take(), codeLines) << what;
    expectSettings(agentSettings(), c.expected, "code " + what);
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{}) << what;
  }
}

TEST(AgentSettingsTest, TheEnvironmentWinsAndNoValueRemovesTheSettingMadeInCode) {
  testing::FakePlatform fake;
  setSettingFromCode("PARLEVO_LOGIN_AGENT", "device");
  EXPECT_EQ(agentSettings().agent, LoginAgent::Device);
  fake.environment.values["PARLEVO_LOGIN_AGENT"] = "";  // empty: not set
  setSettingFromCode("PARLEVO_BROWSER_TIMEOUT", "9");
  EXPECT_EQ(agentSettings().agent, LoginAgent::Device);
  EXPECT_EQ(agentSettings().browserTimeout, 9s);
  // From here the variable beats the device made in code, while nullopt takes away the 9 seconds
  // and brings back the default of 300.
  fake.environment.values["PARLEVO_LOGIN_AGENT"] = "window";
  setSettingFromCode("PARLEVO_BROWSER_TIMEOUT", std::nullopt);
  EXPECT_EQ(agentSettings().agent, LoginAgent::Window);
  EXPECT_EQ(agentSettings().browserTimeout, 300s);
  fake.environment.values.clear();
  // With the variable gone, device would apply again; the empty text removes it, as nullopt did
  // for the timeout.
  setSettingFromCode("PARLEVO_LOGIN_AGENT", "");
  EXPECT_EQ(agentSettings().agent, LoginAgent::Automatic);
  // A refused value keeps the one made before.
  setSettingFromCode("PARLEVO_LOOPBACK_PORT", "8080");
  setSettingFromCode("PARLEVO_LOOPBACK_PORT", "80 80");
  EXPECT_EQ(agentSettings().loopbackPort, 8080);
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"_parlevoSetSetting ignoring "
                                                      "PARLEVO_LOOPBACK_PORT: not a port number "
                                                      "from 0 to 65535"});
}

TEST(AgentSettingsTest, UnknownNamesAndTextsThatAreNotUtf8ChangeNothing) {
  testing::FakePlatform fake;
  setSettingFromCode("PARLEVO_EXTRA_CA_FILE", "/tmp/ca.pem");
  setSettingFromCode("PARLEVO_PREWARM", "0");
  // The bytes FF and FE never occur in UTF-8, so this gets the encoding line and not the one about
  // letters and digits.
  setSettingFromCode("PARLEVO_FACEBOOK_CLIENT_TOKEN", "\xff\xfe");
  // The arguments swapped: the value is never told.
  setSettingFromCode("CLIENT0token", "PARLEVO_FACEBOOK_CLIENT_TOKEN");
  EXPECT_EQ(agentSettings().facebookClientToken, "");
  // The refused PARLEVO_ names are quoted, but CLIENT0token is left out of its line, since a
  // swapped call puts the secret where the name belongs.
  EXPECT_EQ(fake.log.take(),
            (std::vector<std::string>{
                "_parlevoSetSetting ignoring PARLEVO_EXTRA_CA_FILE: not a setting of the plug-in",
                "_parlevoSetSetting ignoring PARLEVO_PREWARM: not a setting of the plug-in",
                "_parlevoSetSetting ignoring PARLEVO_FACEBOOK_CLIENT_TOKEN: not UTF-8",
                "_parlevoSetSetting ignoring a name that is not a setting of the plug-in"}));
}

TEST(AgentSettingsTest, ANewPlatformStartsWithoutTheSettingsMadeInCode) {
  {
    testing::FakePlatform fake;
    setSettingFromCode("PARLEVO_FACEBOOK_CLIENT_TOKEN", "abc");
    EXPECT_EQ(agentSettings().facebookClientToken, "abc");
  }
  // Installing a new platform has to drop the token, or settings made in one test would leak into
  // the next.
  testing::FakePlatform fake;
  EXPECT_EQ(agentSettings().facebookClientToken, "");
}

}  // namespace
}  // namespace parlevo
