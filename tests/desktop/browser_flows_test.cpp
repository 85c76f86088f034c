// The flows in the desktop's browser end to end, as a game host drives them: the built
// plug-in opened with dlopen, a recording bridge in the player's plug-ins folder,
// _parlevoPump every frame, the stand-in browser as xdg-open first on PATH (its pages'
// scripts run for real), the loopback listener, and the service emulator. Runs with
// other settings (a short time limit, a plug-in without its window module) are this
// binary run again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "free_loopback_port.h"
#include "loopback_client.h"
#include "plugin_flow_suite.h"
#include "plugin_host_harness.h"
#include "self_process.h"
#include "x11_client.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

// Where the stand-in browser writes what other processes see of its arguments.
std::string handOverRecord() {
  return (std::filesystem::temp_directory_path() / ("parlevo-stand-in." + std::to_string(getpid())))
      .string();
}

// The stand-in browser first on PATH, recording its arguments, and a listener port of
// the test's own, so that the test knows the Twitter callback address before the
// plug-in opens it.
void useStandInBrowser() {
  std::string path = std::string(PARLEVO_STAND_IN_BROWSER_DIR) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
  setenv("PARLEVO_LOOPBACK_PORT", std::to_string(freeLoopbackPort()).c_str(), 1);
  setenv("PARLEVO_STAND_IN_RECORD", handOverRecord().c_str(), 1);
}

std::string listener() {
  return std::string("http://127.0.0.1:") + std::getenv("PARLEVO_LOOPBACK_PORT");
}

// The argument lists of the openers started since the last call, one per start.
std::vector<std::string> takeHandOvers() {
  std::vector<std::string> lines;
  {
    std::ifstream in(handOverRecord());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::filesystem::remove(handOverRecord());
  return lines;
}

// Whether an opener's arguments are the program and a one-time address of the listener,
// and nothing else: no state, token or request token.
bool isOneTimeHandOver(const std::string& arguments) {
  const std::regex oneTime("\\S*xdg-open " +
                           std::regex_replace(listener(), std::regex("\\."), "\\.") +
                           "/open/[0-9a-f]{32}");
  return std::regex_match(arguments, oneTime);
}

// One request to the listener while the plug-in pumps, which answers it; the status.
int requestPumping(const PluginHost& plugin, const std::string& method, const std::string& target,
                   const std::string& body = "") {
  const std::string port = getenv("PARLEVO_LOOPBACK_PORT");
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                              "\r\nConnection: close\r\nContent-Type: "
                              "application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  auto exchange = std::async(std::launch::async,
                             [&] { return statusOf(testing::exchange(std::stoi(port), request)); });
  while (exchange.wait_for(2ms) != std::future_status::ready) plugin.pump();
  return exchange.get();
}

class BrowserFlows : public PluginFlowSuite {
 protected:
  static void SetUpTestSuite() {
    startSuite([] {
      useStandInBrowser();
      setenv("PARLEVO_LOGIN_AGENT", "browser", 1);
    });
  }
  void TearDown() override {
    PluginFlowSuite::TearDown();
    takeHandOvers();
    // No window of the plug-in's own was ever made.
    X11Client x;
    EXPECT_TRUE(x.windowsTitled("Facebook").empty());
    EXPECT_TRUE(x.windowsTitled("Twitter").empty());
  }
  static RecordedMessages pumpForMessage() { return plugin->pumpForMessages(1, 30s); }
};

TEST_F(BrowserFlows, TheUserLogsInInTheBrowserAndTheTokenArrives) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookLogin("email,public_profile", 0);
  EXPECT_EQ(pumpForMessage(),
            RecordedMessages{message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")});
  EXPECT_EQ(plugin->accessToken(), "EMUTOKEN123abc");
  nlohmann::json authorize = emulator->requests("/oauth/authorize");
  ASSERT_EQ(authorize.size(), 1u);
  std::string query = authorize[0]["query"];
  EXPECT_NE(query.find("redirect_uri=" + listener() + "/facebook/login&"), std::string::npos);
  EXPECT_NE(query.find("&state="), std::string::npos);
  std::vector<std::string> handOvers = takeHandOvers();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_TRUE(isOneTimeHandOver(handOvers[0])) << handOvers[0];
}

TEST_F(BrowserFlows, TheServicesErrorArrivesUndecoded) {
  emulator->setScenario({{"facebook_logged_in", true}, {"facebook_outcome", "error"}});
  plugin->facebookLogin("email", 0);
  EXPECT_EQ(pumpForMessage(), RecordedMessages{message("FacebookMac", "didFailWithError",
                                                       "The+user+denied+your+request.")});
}

TEST_F(BrowserFlows, TheTwitterApprovalAndRefusalComeBackToTheLoopbackCallback) {
  const std::string callback = listener() + "/twitter/callback";
  for (const char* outcome : {"approve", "refuse"}) {
    emulator->setScenario(
        {{"auto_submit", true}, {"twitter_callback", callback}, {"twitter_outcome", outcome}});
    plugin->twitterLogin("REQ");
    RecordedMessages expected{
        std::string(outcome) == "approve"
            ? message("TwitterMac", "loginFinished",
                      callback + "?oauth_token=REQ&oauth_verifier=EMUVERIFIER")
            : message("TwitterMac", "loginFailed", "")};
    EXPECT_EQ(pumpForMessage(), expected) << outcome;
    std::vector<std::string> handOvers = takeHandOvers();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_TRUE(isOneTimeHandOver(handOvers[0])) << handOvers[0];
  }
  expectedLines = {"login completed with url: " + callback, "login failed"};
}

TEST_F(BrowserFlows, TheDialogsAnswerArrivesOnTheGamesRedirectAddress) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookShowDialog("feed", "fbconnect://success", "{\"access_token\":\"T\"}");
  EXPECT_EQ(pumpForMessage(), RecordedMessages{message("FacebookMac", "dialogFinishedWithUrl",
                                                       "fbconnect://success?post_id=123_456")});
  std::vector<std::string> handOvers = takeHandOvers();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_TRUE(isOneTimeHandOver(handOvers[0])) << handOvers[0];
  nlohmann::json dialog = emulator->requests("/dialog/feed");
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_EQ(std::string(dialog[0]["query"]).find("access_token"), std::string::npos);
}

TEST_F(BrowserFlows, TheTweetIntentEndsOnceTheBrowserHasIt) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->twitterShowWebIntent("hello", nullptr);
  EXPECT_EQ(pumpForMessage(), RecordedMessages{message("TwitterMac", "webIntentFinished", "")});
}

TEST(BrowserFlowsElsewhere, AForgedStateChangesNothingUntilTheTimeRunsOutThenALateAnswerNeither) {
  EXPECT_EQ(runSelf({"--forged-state"}), 0);
}

TEST(BrowserFlowsElsewhere, APluginWithoutItsWindowModuleLogsInThroughTheBrowser) {
  EXPECT_EQ(runSelf({"--without-windows"}), 0);
}

// A child run: exit status 0 when the login ended as expected, else 1.
int expectLogin(const PluginHost& plugin, const RecordedMessage& expected) {
  RecordedMessages messages = plugin.pumpForMessages(1, 30s);
  if (messages == RecordedMessages{expected}) return 0;
  for (auto& m : messages) std::cout << m.method << " " << m.param.value_or("") << std::endl;
  return 1;
}

// After the time limit, the plug-in still holds the port: the one-time address is spent
// and a late answer with the flow's own state changes nothing.
int forgedState() {
  EmulatorProcess emulator;
  emulator.exportHostSettings();
  emulator.setScenario({{"facebook_logged_in", true}, {"facebook_state", "forged"}});
  useStandInBrowser();
  setenv("PARLEVO_BROWSER_TIMEOUT", "2", 1);
  setenv("PARLEVO_APP_NAME", "browser-flows-forged", 1);
  PluginHost plugin(PARLEVO_PLUGIN);
  plugin.facebookInit("4242");
  plugin.facebookLogin("email", 0);
  int failed = expectLogin(plugin, message("FacebookMac", "didFailWithError",
                                           "the time for the login ran out: no answer came from "
                                           "the browser within 2 seconds"));
  std::vector<std::string> handOvers = takeHandOvers();
  nlohmann::json authorize = emulator.requests("/oauth/authorize");
  if (handOvers.size() != 1 || !isOneTimeHandOver(handOvers[0]) || authorize.size() != 1) {
    return failed | 2;
  }
  const std::string oneTime = handOvers[0].substr(handOvers[0].find("/open/"));
  if (requestPumping(plugin, "GET", oneTime) != 404) failed |= 4;
  std::string query = authorize[0]["query"];
  const std::string state = query.substr(query.find("&state=") + 7, 32);
  const std::string late =
      "query=&fragment=access_token%3DLATE%26expires_in%3D60%26state%3D" + state;
  if (requestPumping(plugin, "POST", "/facebook/login", late) != 410) failed |= 8;
  plugin.pumpFor(100ms);
  if (!plugin.delivered().empty() || plugin.accessToken()) failed |= 16;
  return failed;
}

int withoutWindows() {
  EmulatorProcess emulator;
  emulator.exportHostSettings();
  emulator.setScenario({{"auto_submit", true}});
  useStandInBrowser();
  unsetenv("PARLEVO_LOGIN_AGENT");
  setenv("PARLEVO_APP_NAME", "browser-flows-without-windows", 1);
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("parlevo-alone." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(PARLEVO_PLUGIN, folder / "libparlevo.so");
  int failed = 0;
  {
    LogCapture log;
    PluginHost plugin((folder / "libparlevo.so").string());
    plugin.facebookInit("4242");
    plugin.facebookLogin("email", 0);
    failed |=
        expectLogin(plugin, message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc"));
    if (log.take() != std::vector<std::string>{"web windows unavailable: could not load "
                                               "libparlevo-webkit.so"}) {
      failed |= 2;
    }
  }
  std::vector<std::string> handOvers = takeHandOvers();
  if (handOvers.size() != 1 || !isOneTimeHandOver(handOvers[0])) failed |= 4;
  std::filesystem::remove_all(folder);
  return failed;
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--forged-state") {
    return parlevo::testing::forgedState();
  }
  if (argc == 2 && std::string(argv[1]) == "--without-windows") {
    return parlevo::testing::withoutWindows();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
