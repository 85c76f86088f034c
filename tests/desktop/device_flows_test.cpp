// The Facebook login by a device code end to end, as a game host drives it: the built
// plug-in opened with dlopen, its settings made from code, _parlevoPump every frame, the
// stand-in browser as xdg-open first on PATH for the code's page, and the service
// emulator. A plug-in without its window module choosing the device login by itself,
// and a host quitting while the login polls, are this binary run again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emulator_process.h"
#include "plugin_flow_suite.h"
#include "plugin_host_harness.h"
#include "self_process.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kClientToken = "CLIENTTOKEN0";

void useStandInBrowser() {
  std::string path = std::string(PARLEVO_STAND_IN_BROWSER_DIR) + ":" + std::getenv("PATH");
  setenv("PATH", path.c_str(), 1);
}

// The code the game is told, checked for its shape; empty when the message is not one.
std::string userCodeOf(const RecordedMessages& messages, const EmulatorProcess& emulator) {
  if (messages.size() != 1 || messages[0].method != "didReceiveDeviceCode") return "";
  nlohmann::json code = nlohmann::json::parse(messages[0].param.value_or(""), nullptr, false);
  if (!code.is_object() || code.size() != 3 || code.value("expires_in", 0) != 420 ||
      code.value("verification_uri", "") != "https://" + emulator.host() + "/device") {
    return "";
  }
  return code.value("user_code", "");
}

class DeviceFlows : public PluginFlowSuite {
 protected:
  static void SetUpTestSuite() {
    startSuite(useStandInBrowser);
    plugin->setSetting("PARLEVO_LOGIN_AGENT", "device");
    plugin->setSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", kClientToken);
  }
  // Polls every second, so that a test takes a few.
  static void scenario(nlohmann::json values) {
    values["device_interval"] = 1;
    emulator->setScenario(values);
  }
};

TEST_F(DeviceFlows, TheCodeArrivesAndTheTokenOnceTheUserHasEnteredIt) {
  scenario({{"device_pending_polls", 1}});
  const auto started = std::chrono::steady_clock::now();
  plugin->facebookLogin("email,public_profile", 1);
  const std::string userCode = userCodeOf(plugin->pumpForMessages(1, 10s), *emulator);
  ASSERT_FALSE(userCode.empty());
  plugin->pumpFor(1500ms);  // a poll or two while the user has not entered it
  EXPECT_EQ(plugin->delivered(), RecordedMessages{});
  emulator->enterDeviceCode(userCode);
  EXPECT_EQ(plugin->pumpForMessages(1, 10s),
            RecordedMessages{message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")});
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  EXPECT_EQ(plugin->accessToken(), "EMUTOKEN123abc");

  nlohmann::json asked = emulator->requests("/device/login");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(EmulatorProcess::body(asked[0]),
            std::string("access_token=4242%7C") + kClientToken + "&scope=email,public_profile");
  nlohmann::json polls = emulator->requests("/device/login_status");
  EXPECT_GE(polls.size(), 2u);
  EXPECT_LE(polls.size(), static_cast<size_t>(seconds.count()) + 1);  // one a second at most
}

TEST_F(DeviceFlows, AnExpiredCodeADeclinedLoginAndAnErrorEndTheLoginWithWhy) {
  struct Case {
    const char* outcome;
    std::string error;
  };
  const Case cases[] = {
      {"expire", "the device login failed: the code expired before the login was approved"},
      {"decline", "the device login failed: the service refused it: The user declined the login."},
      {"error", "the device login failed: the service refused it: An unknown error has occurred."},
  };
  for (const Case& c : cases) {
    scenario({{"device_outcome", c.outcome}, {"auto_submit", true}});
    plugin->facebookLogin("email", 1);
    RecordedMessages messages = plugin->pumpForMessages(2, 15s);
    ASSERT_EQ(messages.size(), 2u) << c.outcome;
    EXPECT_EQ(messages[0].method, "didReceiveDeviceCode") << c.outcome;
    EXPECT_EQ(messages[1], message("FacebookMac", "didFailWithError", c.error)) << c.outcome;
    EXPECT_EQ(plugin->accessToken(), std::nullopt) << c.outcome;
  }
}

TEST_F(DeviceFlows, APollTooSoonForTheServiceWaitsFiveSecondsMore) {
  scenario({{"device_too_fast_polls", 1}, {"auto_submit", true}});
  plugin->facebookLogin("email", 1);
  ASSERT_EQ(plugin->pumpForMessages(1, 10s).size(), 1u);
  plugin->pumpFor(5500ms);  // the interval is now 6 s: no second poll yet
  EXPECT_EQ(emulator->requests("/device/login_status").size(), 1u);
  EXPECT_EQ(plugin->pumpForMessages(1, 10s),
            RecordedMessages{message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")});
  EXPECT_EQ(emulator->requests("/device/login_status").size(), 2u);
}

TEST(DeviceFlowsElsewhere, APluginWithoutItsWindowModuleLogsInByACodeOnceGivenAClientToken) {
  EXPECT_EQ(runSelf({"--without-windows"}, 40s), 0);
}

TEST(DeviceFlowsElsewhere, AHostThatQuitsWhileTheLoginPollsExitsCleanly) {
  EXPECT_EQ(runSelf({"--quit-while-polling"}), 0);
}

// A child run: the automatic agent, no window module, the client token from code, and
// the stand-in browser entering the code. Exit status 0 when the login ended with the
// token, else 1 (2 for other log lines).
int withoutWindows() {
  EmulatorProcess emulator;
  emulator.exportHostSettings();
  emulator.setScenario({{"auto_submit", true}, {"device_interval", 1}});
  useStandInBrowser();
  setenv("PARLEVO_APP_NAME", "device-flows-without-windows", 1);
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("parlevo-device." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(PARLEVO_PLUGIN, folder / "libparlevo.so");
  int failed = 0;
  {
    LogCapture log;
    PluginHost plugin((folder / "libparlevo.so").string());
    plugin.setSetting("PARLEVO_FACEBOOK_CLIENT_TOKEN", kClientToken);
    plugin.facebookInit("4242");
    plugin.facebookLogin("email", 0);
    RecordedMessages messages = plugin.pumpForMessages(2, 30s);
    if (messages.size() != 2 || messages[0].method != "didReceiveDeviceCode" ||
        messages[1] != message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")) {
      for (auto& m : messages) std::cout << m.method << " " << m.param.value_or("") << std::endl;
      failed |= 1;
    }
    if (log.take() != std::vector<std::string>{"web windows unavailable: could not load "
                                               "libparlevo-webkit.so"}) {
      failed |= 2;
    }
  }
  std::filesystem::remove_all(folder);
  return failed;
}

// A child run that returns from main while the login waits for the user: the exit must
// not wait for the polls.
int quitWhilePolling() {
  EmulatorProcess emulator;
  emulator.exportHostSettings();
  emulator.setScenario({{"device_interval", 1}});
  setenv("PARLEVO_LOGIN_AGENT", "device", 1);
  setenv("PARLEVO_FACEBOOK_CLIENT_TOKEN", kClientToken, 1);
  setenv("PARLEVO_APP_NAME", "device-flows-quit", 1);
  setenv("PATH", "/nonexistent", 1);  // no browser: the user has a phone
  PluginHost plugin(PARLEVO_PLUGIN);
  plugin.facebookInit("4242");
  plugin.facebookLogin("email", 0);
  if (plugin.pumpForMessages(1, 10s).size() != 1) return 1;
  plugin.pumpFor(2500ms);
  return emulator.requests("/device/login_status").size() >= 2 ? 0 : 1;
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--without-windows") {
    return parlevo::testing::withoutWindows();
  }
  if (argc == 2 && std::string(argv[1]) == "--quit-while-polling") {
    return parlevo::testing::quitWhilePolling();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
