// A login while the Secret Service has stopped answering (its daemon stopped with
// SIGSTOP): the token arrives and is in hand without waiting for the keyring, no pump
// waits for it, and the refused write is told once its time has run out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "emulator_process.h"
#include "plugin_host_harness.h"

namespace parlevo::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The process that owns the Secret Service's name on this session's bus.
pid_t secretServiceProcess() {
  FILE* reply = popen(
      "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
      "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets",
      "r");
  if (reply == nullptr) return 0;
  unsigned pid = 0;
  // The reply reads "(uint32 1234,)".
  if (std::fscanf(reply, " (uint32 %u", &pid) != 1) pid = 0;
  pclose(reply);
  return static_cast<pid_t>(pid);
}

class HungKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    emulator.exportHostSettings();
    emulator.setScenario({{"auto_submit", true}});
    plugin = std::make_unique<PluginHost>(PARLEVO_PLUGIN);
    plugin->facebookInit("4242");
    keyring = secretServiceProcess();
    ASSERT_GT(keyring, 0);
    ASSERT_EQ(kill(keyring, SIGSTOP), 0);
  }
  void TearDown() override {
    if (keyring > 0) kill(keyring, SIGCONT);
  }

  EmulatorProcess emulator;
  LogCapture log;
  std::unique_ptr<PluginHost> plugin;
  pid_t keyring = 0;
};

TEST_F(HungKeyring, TheLoginReportsItsTokenAndNoPumpWaitsForTheKeyring) {
  plugin->facebookLogin("email", 0);
  Clock::duration longest{};
  Clock::time_point end = Clock::now() + 20s;
  while (plugin->delivered().empty() && Clock::now() < end) {
    Clock::time_point start = Clock::now();
    plugin->pump();
    longest = std::max(longest, Clock::now() - start);
    std::this_thread::sleep_for(16ms);
  }
  ASSERT_EQ(plugin->delivered(),
            RecordedMessages({{"FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc", {}}}));
  EXPECT_EQ(plugin->accessToken(), "EMUTOKEN123abc");
  std::printf("longest pump with the keyring hung: %.1f ms\n",
              std::chrono::duration<double, std::milli>(longest).count());
  // The stall this guards against lasted seconds; a frame's work never comes close.
  EXPECT_LT(longest, 1s);
  plugin->delivered().clear();
  std::vector<std::string> lines;
  for (end = Clock::now() + 20s; lines.empty() && Clock::now() < end;) {
    plugin->pumpFor(100ms);
    lines = log.take();
  }
  EXPECT_EQ(lines, std::vector<std::string>{"could not keep the access token in the "
                                            "credential store; it is kept for this run only"});
  EXPECT_EQ(plugin->accessToken(), "EMUTOKEN123abc");
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
