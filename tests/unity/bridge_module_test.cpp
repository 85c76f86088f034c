// The built bridge module through its exports, as the plug-in and the game's scripts
// reach it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "parlevo_bridge.h"

namespace {

// Loads the module at run time and looks its exports up by name, so a missing or renamed export
// fails in SetUp before a test body runs.
class BridgeModule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept mapped, as in a game: the queue lives as long as the process.
    module = dlopen(PARLEVO_BRIDGE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(module, nullptr) << dlerror();
    bridge = static_cast<ParlevoBridgeClass*>(dlsym(module, "VossMonoBridge"));
    take = reinterpret_cast<decltype(take)>(dlsym(module, "parlevoBridgeTake"));
    release = reinterpret_cast<decltype(release)>(dlsym(module, "parlevoBridgeRelease"));
    ASSERT_TRUE(bridge && bridge->monoSendMessage && take && release);
    // The queue outlives each test's dlclose, so messages left by an earlier test are taken and
    // released here first.
    ParlevoBridgeMessage left{};
    while (take(&left) == 1) release(&left);
  }
  void TearDown() override { dlclose(module); }

  void* module = nullptr;
  ParlevoBridgeClass* bridge = nullptr;
  // The type comes from the header's declaration, so a changed signature there changes the pointer
  // too.
  decltype(&parlevoBridgeTake) take = nullptr;
  decltype(&parlevoBridgeRelease) release = nullptr;
};

TEST_F(BridgeModule, TakesCopiesOfWhatThePlugInDelivered) {
  std::string param = "EMUTOKEN \xC3\xA9";
  bridge->monoSendMessage("FacebookMac", "didReceiveAccessToken", param.c_str());
  bridge->monoSendMessage("TwitterMac", "loginFailed", "");
  bridge->monoSendMessage("TwitterMac", "postImageSucceeded", nullptr);
  // Overwrites the caller's buffer in place, so a bridge that kept only the pointer would hand out
  // x characters below.
  param.assign(param.size(), 'x');  // the bridge holds its own copy

  struct Expected {
    const char* receiver;
    const char* method;
    const char* param;
  };
  for (const Expected& e : {Expected{"FacebookMac", "didReceiveAccessToken", "EMUTOKEN \xC3\xA9"},
                            Expected{"TwitterMac", "loginFailed", ""},
                            Expected{"TwitterMac", "postImageSucceeded", nullptr}}) {
    ParlevoBridgeMessage m{};
    ASSERT_EQ(take(&m), 1);
    EXPECT_STREQ(m.receiver, e.receiver);
    EXPECT_STREQ(m.method, e.method);
    // An absent parameter must stay null and not turn into the empty string that the second
    // message carries.
    if (e.param == nullptr) {
      EXPECT_EQ(m.param, nullptr);
    } else {
      EXPECT_STREQ(m.param, e.param);
    }
    release(&m);
    EXPECT_EQ(m.receiver, nullptr);
  }
  ParlevoBridgeMessage none{};
  EXPECT_EQ(take(&none), 0);
  EXPECT_EQ(none.receiver, nullptr);
}

// A game that stops draining loses the oldest messages, with one line per burst.
TEST_F(BridgeModule, AFullQueueDropsTheOldestWithOneLine) {
  const std::string log = ::testing::TempDir() + "/bridge-stderr";
  // Redirected at the descriptor, since the module writes to the process's stderr; the saved copy
  // restores it before the checks.
  int saved = dup(STDERR_FILENO);
  int file = open(log.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  // With room for 10000, the 10005 pushes drop messages 0 to 4, so the first one taken is "5". The
  // five drops form one burst.
  for (int n = 0; n < 10005; ++n) {
    bridge->monoSendMessage("R", std::to_string(n).c_str(), "secret");
  }
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);

  ParlevoBridgeMessage m{};
  ASSERT_EQ(take(&m), 1);
  EXPECT_STREQ(m.method, "5");
  release(&m);
  // Starts at 1 for the message already taken above.
  int left = 1;
  while (take(&m) == 1) {
    ++left;
    release(&m);
  }
  EXPECT_EQ(left, 10000);
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // Comparing the whole output also shows that the parameter text "secret" was not logged.
  EXPECT_EQ(all, "parlevo bridge: 10000 messages wait, dropping the oldest\n");
  std::filesystem::remove(log);
}

}  // namespace
