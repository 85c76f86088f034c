/*
 * Drives a MonoBridge through deliver and watches, on the fake platform, which modules it loads,
 * closes and asks for, what it logs and what reaches the bridge. A slot searches the host's
 * plug-ins folder, then the x86_64 folder in it, then the package's own bridge, and keeps the
 * first module that has the class. As long as none is found, each message is logged with its
 * argument masked and the next one searches again.
 */
#include "host/mono_bridge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_platform.h"

namespace parlevo {
namespace {

// The places of one lookup, as two messages in a row search them.
std::vector<std::string> twice(const std::vector<std::string>& places) {
  std::vector<std::string> both = places;
  both.insert(both.end(), places.begin(), places.end());
  return both;
}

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
  // A null argument gives the same masked line, so the log does not even tell whether there was a
  // value.
  slot.deliver("FacebookMac", "didReceiveAccessToken", nullptr);
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kLine, kLine}));
  const std::vector<std::string> places = {empty + "/VossMonoBridgeMac.bundle",
                                           empty + "/x86_64/VossMonoBridgeMac.bundle"};
  EXPECT_EQ(fake.modules.loads, twice(places));
}

TEST_F(MonoBridgeLookup, LogsReceiverAndMethodEscaped) {
  fake.modules.pluginsPath = empty;
  // The newline is logged as a backslash and an n, so a receiver cannot split the line, and a
  // method that is not valid UTF-8 is logged as (null).
  slot.deliver("Face\nbook", "bad\xFF", "p");
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{"UnitySendMessage( Face\\nbook, (null), <redacted> )"});
}

// Each plug-ins folder flat first, then its x86_64/ (Unity 6's newer player layout).
TEST_F(MonoBridgeLookup, PlacesSearched) {
  struct Case {
    std::optional<std::string> plugins;
    std::string folder;
  };
  // A path containing Unity.app is replaced by Assets/Plugins under the current directory, as is a
  // missing path. The match is on plain text and case-sensitive, since Unity.application counts
  // and unity.app does not. A trailing slash is dropped, so the joined path has no double one.
  const Case cases[] = {
      {"/games/Game_Data/Plugins", "/games/Game_Data/Plugins"},
      {"/games/Game_Data/Plugins/", "/games/Game_Data/Plugins"},
      {"/Applications/Unity.app/Contents/PlugIns", "/work/project/Assets/Plugins"},
      {"/x/Unity.application/P", "/work/project/Assets/Plugins"},
      {"/x/unity.app/P", "/x/unity.app/P"},
      {std::nullopt, "/work/project/Assets/Plugins"},
  };
  fake.modules.currentDirectory = "/work/project";
  for (const auto& c : cases) {
    fake.modules.pluginsPath = c.plugins;
    fake.modules.loads.clear();
    slot.deliver("R", "M", "P");
    EXPECT_EQ(fake.modules.loads,
              (std::vector<std::string>{c.folder + "/VossMonoBridgeMac.bundle",
                                        c.folder + "/x86_64/VossMonoBridgeMac.bundle"}));
  }
  fake.log.take();
}

TEST_F(MonoBridgeLookup, ModuleWithoutTheClassIsClosedAndLookedUpAgain) {
  fake.modules.pluginsPath = PARLEVO_TEST_BINARY_DIR "/bridge-without-class";
  slot.deliver("R", "M", "P");
  slot.deliver("R", "M", "P");
  EXPECT_EQ(fake.modules.loads.size(), 4u);  // the flat place and x86_64/, twice
  // Four places tried but two unloads: one place per message holds a module, which is closed
  // because it lacks the class. Both messages count as undelivered and are logged.
  EXPECT_EQ(fake.modules.unloads, 2);
  EXPECT_EQ(fake.log.take().size(), 2u);
}

TEST_F(MonoBridgeLookup, ClassThatDoesNotAnswerDropsSilentlyAndStays) {
  fake.modules.pluginsPath = PARLEVO_TEST_BINARY_DIR "/bridge-without-method";
  slot.deliver("R", "M", "P");
  slot.deliver("R", "M", "P");
  // One load for two messages: having the class is enough for the slot to keep the module and end
  // the search, even though the messages are then lost without a log line.
  EXPECT_EQ(fake.modules.loads.size(), 1u);
  EXPECT_TRUE(fake.log.take().empty());
}

TEST_F(MonoBridgeLookup, FoundBridgeIsKeptAndGetsTheStringsUnchanged) {
  fake.modules.pluginsPath = empty;
  // This miss costs two loads and the one log line; the next message finds the bridge at the flat
  // place, the third load, and the last two load nothing.
  slot.deliver("R", "M", "before");  // none there yet
  fake.modules.pluginsPath = PARLEVO_TEST_PLUGINS_DIR;
  slot.deliver("FacebookMac", "didReceiveAccessToken", "tok");
  slot.deliver("TwitterMac", "loginFailed", "");
  slot.deliver("TwitterMac", "postImageSucceeded", nullptr);
  EXPECT_EQ(fake.modules.loads.size(), 3u);  // both places, then found at once
  EXPECT_EQ(fake.log.take().size(), 1u);
  EXPECT_EQ(fake.takeMessages(),
            (testing::RecordedMessages{{"FacebookMac", "didReceiveAccessToken", "tok", {}},
                                       {"TwitterMac", "loginFailed", "", {}},
                                       {"TwitterMac", "postImageSucceeded", std::nullopt, {}}}));
}

// The host's flat place, then its x86_64/; the package's bridge comes after both, in
// its own order: one already loaded, then the one beside the plug-in's own file.
TEST_F(MonoBridgeLookup, PackageBridgeAfterTheHostPlaces) {
  const std::string recording = PARLEVO_TEST_PLUGINS_DIR "/VossMonoBridgeMac.bundle";
  const std::string beside = ::testing::TempDir() + "/beside-plugin";
  const std::string player = ::testing::TempDir() + "/nested-player";
  for (const std::string& link :
       {beside + "/libparlevo_bridge.so", player + "/x86_64/VossMonoBridgeMac.bundle"}) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    // create_symlink fails if the path exists, so a link left by an earlier run has to go first.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(recording, link);
  }
  const std::string host = empty + "/VossMonoBridgeMac.bundle";
  const std::string hostNested = empty + "/x86_64/VossMonoBridgeMac.bundle";
  const std::string package = beside + "/libparlevo_bridge.so";
  struct Case {
    std::string plugins;
    bool loaded;
    std::vector<std::string> loads;
    size_t loadedAsked;
  };
  // A bridge at a host place ends the search, so an already loaded package bridge is not even
  // asked for. With an empty host folder it is asked for once: if loaded, it serves without a
  // third load, else the file in pluginFolder is loaded.
  const Case cases[] = {
      {PARLEVO_TEST_PLUGINS_DIR, true, {recording}, 0},
      {player,
       true,
       {player + "/VossMonoBridgeMac.bundle", player + "/x86_64/VossMonoBridgeMac.bundle"},
       0},
      {empty, true, {host, hostNested}, 1},
      {empty, false, {host, hostNested, package}, 1},
  };
  for (const auto& c : cases) {
    // A new slot for each case, because one that has found its bridge would keep it and search no
    // more.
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
                                           empty + "/x86_64/VossMonoBridgeMac.bundle",
                                           empty + "/libparlevo_bridge.so"};
  EXPECT_EQ(fake.modules.loads, twice(places));
  // The package's bridge is asked for again with the second message, so a miss is not remembered
  // for it either.
  EXPECT_EQ(fake.modules.loadedAsked, (std::vector<std::string>(2, "libparlevo_bridge.so")));
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kLine, kLine}));
}

}  // namespace
}  // namespace parlevo
