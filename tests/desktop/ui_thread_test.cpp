// The windows' thread through the built plug-in: each kind of flow in the mode this
// process gets (the UI thread by default; the main thread when run with
// --host-runs-gtk, a host that starts GTK before it loads the plug-in), a window that
// loads and shows while the host does not pump, the order of messages across the hop
// to the main thread, and quitting with a window open or a load in flight.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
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

bool hostRunsGtk = false;

// Where the shown window of that title is, if one is.
std::optional<X11Client::Area> shownArea(const char* title) {
  X11Client x;
  for (unsigned long w : x.windowsTitled(title)) {
    if (x.isMapped(w)) return x.area(w);
  }
  return std::nullopt;
}

bool mapped(const char* title) {
  return shownArea(title).has_value();
}

class UiThreadTest : public PluginFlowSuite {
 protected:
  static void SetUpTestSuite() {
    startSuite([] {
      if (hostRunsGtk) {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
      }
    });
  }
  std::string https(const std::string& path) { return "https://" + emulator->host() + path; }
};

// One of each kind, in both modes: what the game hears does not depend on the mode.
TEST_F(UiThreadTest, EachKindOfFlowReachesItsOutcome) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookLogin("email", 0);
  EXPECT_EQ(plugin->pumpForMessages(),
            RecordedMessages{message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")});
  std::string redirect = https("/dialog/return");
  plugin->facebookShowDialog("feed", redirect.c_str(), R"({"access_token":"T"})");
  EXPECT_EQ(plugin->pumpForMessages(),
            RecordedMessages{
                message("FacebookMac", "dialogFinishedWithUrl", redirect + "?post_id=123_456")});
  plugin->twitterShowWebIntent("hi", nullptr);
  EXPECT_EQ(plugin->pumpForMessages(),
            RecordedMessages{message("TwitterMac", "webIntentFinished", "")});
  // The callback off the Twitter API host (127.0.0.1 here, as every host): the login
  // takes any page on that host for the authorize page and stays silent there.
  emulator->setScenario(
      {{"auto_submit", true}, {"twitter_callback", "https://127.0.0.2:{port}/twitter/callback"}});
  plugin->twitterLogin("REQ1");
  const std::string callback = "https://" + emulator->host("127.0.0.2") + "/twitter/callback";
  EXPECT_EQ(plugin->pumpForMessages(),
            RecordedMessages{message("TwitterMac", "loginFinished",
                                     callback + "?oauth_token=REQ1&oauth_verifier=EMUVERIFIER")});
  expectedLines = {"login completed with url: " + callback};
}

// A window's outcome that reached the main thread before a call is delivered after
// what that call queued, as a dispatch at the next pump would order it.
TEST_F(UiThreadTest, MessagesKeepTheirOrderAcrossTheHop) {
  emulator->setScenario({{"auto_submit", true}});
  plugin->facebookLogin("email", 0);
  ASSERT_EQ(plugin->pumpForMessages(),
            RecordedMessages{message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc")});
  // The dialog page's connection drops: a failed load, reported without the main thread.
  emulator->setScenario({{"drop_paths", {"/dialog/feed"}}});
  plugin->facebookShowDialog("feed", https("/dialog/return").c_str(), R"({"access_token":"T"})");
  std::this_thread::sleep_for(1s);
  plugin->facebookLogin("email", 0);  // the token in hand answers
  RecordedMessages messages = plugin->pumpForMessages(2);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], message("FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc"));
  EXPECT_EQ(messages[1].method, "dialogFailed");
}

// The host stops pumping for 4 s: the page loads and its window shows meanwhile, and
// the outcome arrives at the next pump.
TEST_F(UiThreadTest, WindowLoadsAndShowsWhileTheHostDoesNotPump) {
  if (hostRunsGtk) GTEST_SKIP() << "the host's own thread runs the windows";
  emulator->setScenario({{"auto_submit", true}});
  std::string redirect = https("/dialog/return");
  plugin->facebookShowDialog("feed", redirect.c_str(), R"({"access_token":"T"})");
  // At least the 4 s, and on until the flow has ended (bounded, for a hang).
  auto start = std::chrono::steady_clock::now();
  auto waited = [start] { return std::chrono::steady_clock::now() - start; };
  while (waited() < 4s || (emulator->requests("/dialog/return").empty() && waited() < 20s)) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(emulator->requests("/dialog/return").size(), 1u);
  // At the dialog's size, centred on the screen, from the windows' thread.
  const std::optional<X11Client::Area> area = shownArea("Facebook");
  ASSERT_TRUE(area);
  const X11Client::Area screen = X11Client().screen();
  EXPECT_EQ(area->width, 650);
  EXPECT_EQ(area->height, 550);
  EXPECT_EQ(area->x, (screen.width - 650) / 2);
  EXPECT_EQ(area->y, (screen.height - 550) / 2);
  EXPECT_EQ(plugin->delivered(), RecordedMessages{});
  plugin->pump();
  EXPECT_EQ(plugin->delivered(), RecordedMessages{message("FacebookMac", "dialogFinishedWithUrl",
                                                          redirect + "?post_id=123_456")});
  plugin->delivered().clear();
}

// Run as a child: opens a window, then quits the way `how` says once it is shown
// ("open") or while its page is still loading ("loading").
int quitChild(const std::string& moment, const std::string& how) {
  PluginHost plugin(PARLEVO_PLUGIN);
  plugin.facebookInit("4242");
  plugin.twitterLogin("REQ1");
  if (moment == "open") {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!mapped("Twitter") && std::chrono::steady_clock::now() < deadline) plugin.pumpFor(20ms);
    if (!mapped("Twitter")) return 3;
  } else {
    plugin.pumpFor(300ms);
  }
  if (how == "exit") std::exit(0);
  return 0;
}

TEST_F(UiThreadTest, QuittingWithAWindowOpenOrALoadInFlightEndsCleanly) {
  for (const char* moment : {"open", "loading"}) {
    for (const char* how : {"exit", "return"}) {
      std::vector<std::string> arguments{"--quit-child", moment, how};
      if (hostRunsGtk) arguments.push_back("--host-runs-gtk");
      if (std::string(moment) == "open") {
        emulator->reset();
      } else {
        emulator->setScenario({{"delay_ms", 5000}});
      }
      EXPECT_EQ(runSelf(arguments), 0) << moment << " " << how;
    }
  }
}

}  // namespace
}  // namespace parlevo::testing

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--host-runs-gtk") {
      parlevo::testing::hostRunsGtk = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  if (count == 4 && std::string(rest[1]) == "--quit-child") {
    if (parlevo::testing::hostRunsGtk && !gtk_init_check(nullptr, nullptr)) return 4;
    return parlevo::testing::quitChild(rest[2], rest[3]);
  }
  ::testing::InitGoogleTest(&count, rest.data());
  return RUN_ALL_TESTS();
}
