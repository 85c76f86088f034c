#include "host/mono_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_platform.h"

namespace parlevo {
namespace {

const std::string kLine = "UnitySendMessage( FacebookMac, didReceiveAccessToken, <redacted> )";

class MonoBridgeLookup : public ::testing::Test {
 protected:
  testing::FakePlatform fake;
  MonoBridge slot;  // a fresh slot, unlike the process-wide one
  std::string empty = ::testing::TempDir() + "/no-bridge";
  void SetUp() override { std::filesystem::create_directories(empty); }
};

TEST_F(MonoBridgeLookup, WithoutBridgeLogsOneMaskedLinePerMessageAndLooksAgain) {
  fake.modules.pluginsPath = empty;
  slot.deliver("FacebookMac", "didReceiveAccessToken", "SECRETTOKEN");
  slot.deliver("FacebookMac", "didReceiveAccessToken", nullptr);
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kLine, kLine}));
  EXPECT_EQ(fake.modules.loads, (std::vector<std::string>{empty + "/VossMonoBridgeMac.bundle",
                                                          empty + "/VossMonoBridgeMac.bundle"}));
}

TEST_F(MonoBridgeLookup, LogsReceiverAndMethodEscaped) {
  fake.modules.pluginsPath = empty;
  slot.deliver("Face\nbook", "bad\xFF", "p");
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{"UnitySendMessage( Face\\nbook, (null), <redacted> )"});
}

TEST_F(MonoBridgeLookup, PlacesSearched) {
  struct Case {
    std::optional<std::string> plugins;
    std::string expected;
  };
  const Case cases[] = {
      {"/games/Game_Data/Plugins", "/games/Game_Data/Plugins/VossMonoBridgeMac.bundle"},
      {"/games/Game_Data/Plugins/", "/games/Game_Data/Plugins/VossMonoBridgeMac.bundle"},
      {"/Applications/Unity.app/Contents/PlugIns",
       "/work/project/Assets/Plugins/VossMonoBridgeMac.bundle"},
      {"/x/Unity.application/P", "/work/project/Assets/Plugins/VossMonoBridgeMac.bundle"},
      {"/x/unity.app/P", "/x/unity.app/P/VossMonoBridgeMac.bundle"},
      {std::nullopt, "/work/project/Assets/Plugins/VossMonoBridgeMac.bundle"},
  };
  fake.modules.currentDirectory = "/work/project";
  for (const auto& c : cases) {
    fake.modules.pluginsPath = c.plugins;
    fake.modules.loads.clear();
    slot.deliver("R", "M", "P");
    EXPECT_EQ(fake.modules.loads, std::vector<std::string>{c.expected});
  }
  fake.log.take();
}

TEST_F(MonoBridgeLookup, ModuleWithoutTheClassIsClosedAndLookedUpAgain) {
  fake.modules.pluginsPath = PARLEVO_TEST_BINARY_DIR "/bridge-without-class";
  slot.deliver("R", "M", "P");
  slot.deliver("R", "M", "P");
  EXPECT_EQ(fake.modules.loads.size(), 2u);
  EXPECT_EQ(fake.modules.unloads, 2);
  EXPECT_EQ(fake.log.take().size(), 2u);
}

TEST_F(MonoBridgeLookup, ClassThatDoesNotAnswerDropsSilentlyAndStays) {
  fake.modules.pluginsPath = PARLEVO_TEST_BINARY_DIR "/bridge-without-method";
  slot.deliver("R", "M", "P");
  slot.deliver("R", "M", "P");
  EXPECT_EQ(fake.modules.loads.size(), 1u);
  EXPECT_TRUE(fake.log.take().empty());
}

TEST_F(MonoBridgeLookup, FoundBridgeIsKeptAndGetsTheStringsUnchanged) {
  fake.modules.pluginsPath = empty;
  slot.deliver("R", "M", "before");  // none there yet
  fake.modules.pluginsPath = PARLEVO_TEST_PLUGINS_DIR;
  slot.deliver("FacebookMac", "didReceiveAccessToken", "tok");
  slot.deliver("TwitterMac", "loginFailed", "");
  slot.deliver("TwitterMac", "postImageSucceeded", nullptr);
  EXPECT_EQ(fake.modules.loads.size(), 2u);
  EXPECT_EQ(fake.log.take().size(), 1u);
  EXPECT_EQ(fake.takeMessages(),
            (testing::RecordedMessages{{"FacebookMac", "didReceiveAccessToken", "tok", {}},
                                       {"TwitterMac", "loginFailed", "", {}},
                                       {"TwitterMac", "postImageSucceeded", std::nullopt, {}}}));
}

// The package's bridge comes after the host's own places, which keep their order: one
// already loaded, then the one beside the plug-in's own file.
TEST_F(MonoBridgeLookup, PackageBridgeAfterTheHostPlaces) {
  const std::string recording = PARLEVO_TEST_PLUGINS_DIR "/VossMonoBridgeMac.bundle";
  const std::string beside = ::testing::TempDir() + "/beside-plugin";
  std::filesystem::create_directories(beside);
  std::filesystem::remove(beside + "/libparlevo_bridge.so");
  std::filesystem::create_symlink(recording, beside + "/libparlevo_bridge.so");
  const std::string host = empty + "/VossMonoBridgeMac.bundle";
  const std::string package = beside + "/libparlevo_bridge.so";
  struct Case {
    std::string plugins;
    bool loaded;
    std::vector<std::string> loads;
    size_t loadedAsked;
  };
  const Case cases[] = {
      {PARLEVO_TEST_PLUGINS_DIR, true, {recording}, 0},
      {empty, true, {host}, 1},
      {empty, false, {host, package}, 1},
  };
  for (const auto& c : cases) {
    MonoBridge fresh;
    fake.modules.pluginsPath = c.plugins;
    fake.modules.pluginFolder = beside;
    fake.modules.loaded.clear();
    if (c.loaded) fake.modules.loaded["libparlevo_bridge.so"] = recording;
    fake.modules.loads.clear();
    fake.modules.loadedAsked.clear();
    fresh.deliver("FacebookMac", "dialogFailed", "canceled");
    EXPECT_EQ(fake.modules.loads, c.loads);
    EXPECT_EQ(fake.modules.loadedAsked.size(), c.loadedAsked);
    EXPECT_EQ(fake.takeMessages(),
              (testing::RecordedMessages{{"FacebookMac", "dialogFailed", "canceled", {}}}));
  }
  EXPECT_TRUE(fake.log.take().empty());
}

TEST_F(MonoBridgeLookup, WithoutAnyBridgeEveryPlaceIsTriedPerMessage) {
  fake.modules.pluginsPath = empty;
  fake.modules.pluginFolder = empty;
  slot.deliver("FacebookMac", "didReceiveAccessToken", "SECRETTOKEN");
  slot.deliver("FacebookMac", "didReceiveAccessToken", "SECRETTOKEN");
  const std::vector<std::string> places = {empty + "/VossMonoBridgeMac.bundle",
                                           empty + "/libparlevo_bridge.so"};
  std::vector<std::string> twice = places;
  twice.insert(twice.end(), places.begin(), places.end());
  EXPECT_EQ(fake.modules.loads, twice);
  EXPECT_EQ(fake.modules.loadedAsked, (std::vector<std::string>(2, "libparlevo_bridge.so")));
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kLine, kLine}));
}

}  // namespace
}  // namespace parlevo
