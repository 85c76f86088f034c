// The Facebook login end to end, as a game host drives it: the built plug-in opened
// with dlopen, a recording bridge in the player's plug-ins folder, _parlevoPump every
// frame, real windows under Xvfb and the service emulator. Later processes (a revived
// token, a plug-in copy without its window module) are this binary run again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator_process.h"
#include "plugin_flow_suite.h"
#include "plugin_host_harness.h"
#include "self_process.h"
#include "x11_client.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

// Pumps as a game does every frame until a message arrives or the limit passes; also
// tells whether a window with the title was on screen at any frame.
struct Outcome {
  RecordedMessages messages;
  bool windowShown = false;
};

Outcome pumpForMessage(const PluginHost& plugin, std::chrono::milliseconds limit = 10s,
                       const std::function<void()>& eachFrame = {}) {
  Outcome outcome;
  std::unique_ptr<X11Client> x;
  if (std::getenv("DISPLAY") != nullptr) x = std::make_unique<X11Client>();
  outcome.messages = plugin.pumpForMessages(1, limit, [&] {
    if (x) {
      for (unsigned long w : x->windowsTitled("Facebook")) outcome.windowShown |= x->isMapped(w);
    }
    if (eachFrame) eachFrame();
  });
  return outcome;
}

RecordedMessage facebook(const std::string& method, const std::string& param) {
  return message("FacebookMac", method, param);
}

class LoginFlowTest : public PluginFlowSuite {
 protected:
  static void SetUpTestSuite() { startSuite(); }
  void SetUp() override {
    PluginFlowSuite::SetUp();
    requestsBefore = authorizeRequests();
  }
  size_t authorizeRequests() { return emulator->requests("/oauth/authorize").size(); }

  size_t requestsBefore = 0;
};

TEST_F(LoginFlowTest, UserLogsInInTheShownWindowAndTheTokenArrives) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookLogin("email,public_profile", 0);
  Outcome outcome = pumpForMessage(*plugin);
  EXPECT_EQ(outcome.messages,
            RecordedMessages{facebook("didReceiveAccessToken", "EMUTOKEN123abc")});
  EXPECT_TRUE(outcome.windowShown);
  X11Client x;
  for (unsigned long w : x.windowsTitled("Facebook")) EXPECT_FALSE(x.isMapped(w));
  EXPECT_EQ(plugin->accessToken(), "EMUTOKEN123abc");
}

TEST_F(LoginFlowTest, CachedTokenAnswersWithoutAnyPage) {
  plugin->facebookLogin("email,public_profile", 0);
  Outcome outcome = pumpForMessage(*plugin);
  EXPECT_EQ(outcome.messages,
            RecordedMessages{facebook("didReceiveAccessToken", "EMUTOKEN123abc")});
  EXPECT_FALSE(outcome.windowShown);
  EXPECT_EQ(authorizeRequests(), requestsBefore);
}

// A login is reported before the stores hold its token: a later process reads them once
// the defaults, written after the keyring has kept the text, name its permissions.
void waitUntilPersisted() {
  const std::string defaults =
      std::string(std::getenv("XDG_CONFIG_HOME")) + "/login_flow_test/defaults.json";
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(20ms)) {
    std::stringstream text;
    text << std::ifstream(defaults).rdbuf();
    if (text.str().find("FBStoreAccessPermissions") != std::string::npos) return;
  }
}

TEST_F(LoginFlowTest, LaterProcessRevivesTheTokenAndReusesIt) {
  waitUntilPersisted();
  EXPECT_EQ(runSelf({"--revive"}), 0);
  EXPECT_EQ(authorizeRequests(), requestsBefore);
}

// The first test's login on the service's page left its login cookie; a later process
// that needs the page for other permissions is let through without it.
TEST_F(LoginFlowTest, LaterProcessKeepsTheServiceLogin) {
  waitUntilPersisted();
  EXPECT_EQ(runSelf({"--other-permissions"}), 0);
  EXPECT_EQ(authorizeRequests(), requestsBefore + 1);
}

TEST_F(LoginFlowTest, LoggedInServiceRedirectsWithoutShowingTheWindow) {
  emulator->setScenario({{"facebook_logged_in", true}, {"facebook_token", "EMUTOKEN2"}});
  plugin->facebookLogin("email", 1);
  Outcome outcome = pumpForMessage(*plugin);
  EXPECT_EQ(outcome.messages, RecordedMessages{facebook("didReceiveAccessToken", "EMUTOKEN2")});
  EXPECT_FALSE(outcome.windowShown);
  EXPECT_EQ(authorizeRequests(), requestsBefore + 1);
}

TEST_F(LoginFlowTest, ForcedReloginForgetsTheSessionAndTheUserCloses) {
  // The first test's login left the service's session cookie; without it the login
  // page shows.
  plugin->facebookLogin("email", 1);
  X11Client x;
  bool closeSent = false;
  Outcome outcome = pumpForMessage(*plugin, 10s, [&] {
    for (unsigned long w : x.windowsTitled("Facebook")) {
      if (!closeSent && x.isMapped(w)) {
        x.sendDeleteWindow(w);
        closeSent = true;
      }
    }
  });
  EXPECT_TRUE(closeSent);
  EXPECT_EQ(outcome.messages, RecordedMessages{facebook("didFailWithError", "cancelled")});
  EXPECT_EQ(authorizeRequests(), requestsBefore + 1);
  for (unsigned long w : x.windowsTitled("Facebook")) EXPECT_FALSE(x.isMapped(w));
  EXPECT_EQ(plugin->accessToken(), std::nullopt);
  expectedLines = {"windowWillClose"};
}

TEST_F(LoginFlowTest, NextLoginAfterACloseBuildsANewWindow) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookLogin("email", 1);
  Outcome outcome = pumpForMessage(*plugin);
  EXPECT_EQ(outcome.messages,
            RecordedMessages{facebook("didReceiveAccessToken", "EMUTOKEN123abc")});
  EXPECT_TRUE(outcome.windowShown);
}

TEST_F(LoginFlowTest, ServiceErrorArrivesUndecoded) {
  emulator->setScenario({{"facebook_logged_in", true}, {"facebook_outcome", "error"}});
  plugin->facebookLogin("email", 1);
  Outcome outcome = pumpForMessage(*plugin);
  EXPECT_EQ(outcome.messages,
            RecordedMessages{facebook("didFailWithError", "The+user+denied+your+request.")});
  EXPECT_FALSE(outcome.windowShown);
}

// Last: the emulator does not come back.
TEST_F(LoginFlowTest, UnreachableServiceAnswersWithTheLoadError) {
  emulator->stop();
  plugin->facebookLogin("email", 1);
  Outcome outcome = pumpForMessage(*plugin);
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].method, "didFailWithError");
  EXPECT_NE(outcome.messages[0].param.value_or(""), "");
  EXPECT_NE(outcome.messages[0].param, "cancelled");
  EXPECT_FALSE(outcome.windowShown);
  requestsBefore = 0;
}

TEST(LoginFlowWithoutWindows, PluginWithoutItsModuleAnswersEveryLogin) {
  EXPECT_EQ(runSelf({"--without-windows", "copy",
                     "web windows unavailable: could not load libparlevo-webkit.so"}),
            0);
}

TEST(LoginFlowWithoutDisplay, PluginWithoutADisplayAnswersEveryLogin) {
  if (std::getenv("DISPLAY") != nullptr) GTEST_SKIP() << "runs under session.sh --no-display";
  EXPECT_EQ(runSelf({"--without-windows", "built", "web windows unavailable: no display"}), 0);
}

// A child run: exit status 0 when every check held, else the step that failed.
int expectLogin(const PluginHost& plugin, const RecordedMessage& expected,
                const std::string& step) {
  Outcome outcome = pumpForMessage(plugin);
  if (outcome.messages == RecordedMessages{expected} && !outcome.windowShown) return 0;
  std::cout << step << ": " << outcome.messages.size() << " messages";
  for (auto& m : outcome.messages)
    std::cout << " [" << m.method << " " << m.param.value_or("") << "]";
  std::cout << std::endl;
  return 1;
}

int revive() {
  PluginHost plugin(PARLEVO_PLUGIN);
  plugin.facebookInit("4242");
  if (plugin.accessToken() != "EMUTOKEN123abc") return 2;
  plugin.facebookLogin("email,public_profile", 0);
  return expectLogin(plugin, facebook("didReceiveAccessToken", "EMUTOKEN123abc"), "revive");
}

int otherPermissions() {
  PluginHost plugin(PARLEVO_PLUGIN);
  plugin.facebookInit("4242");
  plugin.facebookLogin("email,user_friends", 0);
  return expectLogin(plugin, facebook("didReceiveAccessToken", "EMUTOKEN123abc"), "known user");
}

// Logins with no window to show, where the agent is the window only: each answers with
// the one line that is logged. `which` is "copy" (the plug-in alone in a folder of its
// own) or "built".
int withoutWindows(const std::string& which, const std::string& line) {
  setenv("PARLEVO_LOGIN_AGENT", "window", 1);
  for (const char* name :
       {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST", "PARLEVO_TWITTER_API_HOST",
        "PARLEVO_TWITTER_WEB_HOST", "PARLEVO_FACEBOOK_COOKIE_DOMAIN"}) {
    setenv(name, "127.0.0.1:9", 1);
  }
  setenv("PARLEVO_APP_NAME", "login-flow-without-windows", 1);  // nothing persisted yet
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("parlevo-alone." + std::to_string(getpid()));
  std::string path = PARLEVO_PLUGIN;
  if (which == "copy") {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(PARLEVO_PLUGIN, folder / "libparlevo.so");
    path = (folder / "libparlevo.so").string();
  }
  int failed = 0;
  {
    LogCapture log;
    PluginHost plugin(path);
    plugin.facebookInit("4242");
    for (int32_t force : {1, 0}) {
      plugin.facebookLogin("email", force);
      failed |= expectLogin(plugin, facebook("didFailWithError", line), "login");
    }
    if (plugin.accessToken() != std::nullopt) failed |= 2;
    if (log.take() != std::vector<std::string>{line}) failed |= 4;
  }
  std::filesystem::remove_all(folder);
  return failed;
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--revive") return parlevo::testing::revive();
  if (argc == 2 && std::string(argv[1]) == "--other-permissions") {
    return parlevo::testing::otherPermissions();
  }
  if (argc == 4 && std::string(argv[1]) == "--without-windows") {
    return parlevo::testing::withoutWindows(argv[2], argv[3]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
