#include "host/agent_settings.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;

TEST(AgentSettingsTest, UnsetOrEmptyMeansTheDefaults) {
  testing::FakePlatform fake;
  fake.environment.values["PARLEVO_BROWSER_TIMEOUT"] = "";
  const AgentSettings& s = agentSettings();
  EXPECT_EQ(s.agent, LoginAgent::Automatic);
  EXPECT_EQ(s.loopbackPort, 29517);
  EXPECT_EQ(s.browserTimeout, 300s);
  EXPECT_TRUE(fake.log.take().empty());
}

TEST(AgentSettingsTest, EachValueIsTakenOrIgnoredWithOneLine) {
  const std::string agentLine = "ignoring PARLEVO_LOGIN_AGENT: neither window nor browser";
  const std::string portLine = "ignoring PARLEVO_LOOPBACK_PORT: not a port number from 0 to 65535";
  const std::string timeoutLine =
      "ignoring PARLEVO_BROWSER_TIMEOUT: not a whole number of seconds from 1 to 86400";
  struct Case {
    const char* name;
    std::string value;
    AgentSettings expected;
    std::string line;  // empty: none
  };
  const Case cases[] = {
      {"PARLEVO_LOGIN_AGENT", "window", {LoginAgent::Window}, ""},
      {"PARLEVO_LOGIN_AGENT", "browser", {LoginAgent::Browser}, ""},
      {"PARLEVO_LOGIN_AGENT", "Browser", {}, agentLine},
      {"PARLEVO_LOOPBACK_PORT", "0", {LoginAgent::Automatic, 0}, ""},
      {"PARLEVO_LOOPBACK_PORT", "65535", {LoginAgent::Automatic, 65535}, ""},
      {"PARLEVO_LOOPBACK_PORT", "65536", {}, portLine},
      {"PARLEVO_LOOPBACK_PORT", "-1", {}, portLine},
      {"PARLEVO_LOOPBACK_PORT", " 80", {}, portLine},
      {"PARLEVO_BROWSER_TIMEOUT", "1", {LoginAgent::Automatic, kDefaultLoopbackPort, 1s}, ""},
      {"PARLEVO_BROWSER_TIMEOUT",
       "86400",
       {LoginAgent::Automatic, kDefaultLoopbackPort, 86400s},
       ""},
      {"PARLEVO_BROWSER_TIMEOUT", "0", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "86401", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "1.5", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "30s", {}, timeoutLine},
      {"PARLEVO_BROWSER_TIMEOUT", "99999999999", {}, timeoutLine},
  };
  for (const auto& c : cases) {
    testing::FakePlatform fake;
    fake.environment.values[c.name] = c.value;
    const AgentSettings& s = agentSettings();
    EXPECT_EQ(s.agent, c.expected.agent) << c.name << "=" << c.value;
    EXPECT_EQ(s.loopbackPort, c.expected.loopbackPort) << c.name << "=" << c.value;
    EXPECT_EQ(s.browserTimeout, c.expected.browserTimeout) << c.name << "=" << c.value;
    std::vector<std::string> lines;
    if (!c.line.empty()) lines.push_back(c.line);
    EXPECT_EQ(fake.log.take(), lines) << c.name << "=" << c.value;
  }
}

}  // namespace
}  // namespace parlevo
