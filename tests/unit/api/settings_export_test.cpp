/*
 * Sets options through the exported setter and reads them back from the host and agent settings,
 * where they show at once. A null value removes an option again, a bad name changes nothing but
 * leaves a log line, and the client token must never appear in the log.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "host/agent_settings.h"
#include "host/host_settings.h"
#include "parlevo/parlevo.h"

namespace parlevo {
namespace {

TEST(SettingsExport, AValueMadeInCodeAppliesAndANullValueRemovesIt) {
  testing::FakePlatform fake;
  // Takes any value out of the environment, so that the default host is what shows once the
  // setting made in code is removed.
  fake.environment.values.erase("PARLEVO_GRAPH_HOST");
  _parlevoSetSetting("PARLEVO_GRAPH_HOST", "127.0.0.1:5");
  _parlevoSetSetting("PARLEVO_LOGIN_AGENT", "device");
  EXPECT_EQ(hostSettings().graphHost, "127.0.0.1:5");
  EXPECT_EQ(agentSettings().agent, LoginAgent::Device);
  _parlevoSetSetting("PARLEVO_GRAPH_HOST", nullptr);
  EXPECT_EQ(hostSettings().graphHost, "graph.facebook.com");
  EXPECT_EQ(fake.mainQueue.holds(), 0);
  EXPECT_TRUE(fake.log.take().empty());
}

TEST(SettingsExport, ANullOrNonUtf8NameChangesNothingWithOneLine) {
  testing::FakePlatform fake;
  _parlevoSetSetting("PARLEVO_LOGIN_AGENT", "browser");
  _parlevoSetSetting(nullptr, "window");
  // The byte 0xFF never occurs in UTF-8, so this name is refused although it begins with a known
  // one.
  _parlevoSetSetting("PARLEVO_LOGIN_AGENT\xff", "window");
  EXPECT_EQ(agentSettings().agent, LoginAgent::Browser);
  const std::string line = "_parlevoSetSetting ignored: the name is null or not UTF-8";
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{line, line}));
}

TEST(SettingsExport, TheClientTokenIsNeverLogged) {
  testing::FakePlatform fake;
  _parlevoSetSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", "secret value");
  _parlevoSetSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", "secret\xff");
  _parlevoSetSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", "secret");
  EXPECT_EQ(agentSettings().facebookClientToken, "secret");
  std::vector<std::string> lines = fake.log.take();
  // Three calls leave two lines and the third value in force; each line is searched for the text
  // that all three values share.
  EXPECT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace
}  // namespace parlevo
