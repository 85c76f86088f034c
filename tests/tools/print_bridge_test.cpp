// The demo host's printing bridge module, loaded as the plug-in loads it.
#include "print_bridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Must match the layout of the module's exported object, as dlsym gives an untyped address that is
// cast to this.
struct BridgeClass {
  void (*monoSendMessage)(const char*, const char*, const char*);
};

// At namespace scope because the listener is a plain function pointer and cannot capture the
// fixture; SetUp clears it for each test.
std::vector<std::pair<std::string, std::string>> heard;

void hear(const char* receiver, const char* method) {
  heard.emplace_back(receiver, method);
}

class PrintBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dlopen(PARLEVO_PRINT_BRIDGE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    bridge_ = static_cast<BridgeClass*>(dlsym(module_, "VossMonoBridge"));
    listen_ = reinterpret_cast<decltype(&parlevoPrintBridgeListen)>(
        dlsym(module_, "parlevoPrintBridgeListen"));
    ASSERT_NE(bridge_, nullptr);
    ASSERT_NE(listen_, nullptr);
    heard.clear();
  }
  void TearDown() override {
    // The listener is taken away before the module is closed, as listen_ points into the module's
    // code.
    listen_(nullptr, 0);
    dlclose(module_);
  }

  // Captures standard output around a single call, so the result holds just the line for this
  // message.
  std::string printed(const char* receiver, const char* method, const char* param) {
    ::testing::internal::CaptureStdout();
    bridge_->monoSendMessage(receiver, method, param);
    return ::testing::internal::GetCapturedStdout();
  }

  void* module_ = nullptr;
  BridgeClass* bridge_ = nullptr;
  decltype(&parlevoPrintBridgeListen) listen_ = nullptr;
};

TEST_F(PrintBridgeTest, PrintsEachMessageAsOneLine) {
  listen_(&hear, 0);
  // Empty text leaves a trailing space and null prints (null), so the two stay apart. Control
  // bytes are escaped to keep a message on one line, while UTF-8 bytes and a backslash already in
  // the text pass through unchanged.
  struct Case {
    const char* param;
    const char* line;
  } cases[] = {
      {"EMUTOKEN123abc", "message FacebookMac didReceiveAccessToken EMUTOKEN123abc\n"},
      {"", "message FacebookMac didReceiveAccessToken \n"},
      {nullptr, "message FacebookMac didReceiveAccessToken (null)\n"},
      {"a\nb\r\tc\x01\x7f", "message FacebookMac didReceiveAccessToken a\\nb\\r\\tc\\x01\\x7F\n"},
      {"caf\xc3\xa9 \\n", "message FacebookMac didReceiveAccessToken caf\xc3\xa9 \\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed("FacebookMac", "didReceiveAccessToken", c.param), c.line);
  }
  EXPECT_EQ(heard.size(), std::size(cases));
  EXPECT_EQ(heard.back(),
            std::make_pair(std::string("FacebookMac"), std::string("didReceiveAccessToken")));
}

TEST_F(PrintBridgeTest, HidesOnlyCredentialsWhenAsked) {
  // The second argument turns the hiding on; with 0, as above, the text is printed in full.
  listen_(&hear, 1);
  // A hidden text shows only its length: the 14 characters of EMUTOKEN123abc give 14 bytes. A null
  // token still prints (null), and an error from the same receiver stays readable.
  struct Case {
    const char* receiver;
    const char* method;
    const char* param;
    const char* line;
  } cases[] = {
      {"FacebookMac", "didReceiveAccessToken", "EMUTOKEN123abc",
       "message FacebookMac didReceiveAccessToken (hidden, 14 bytes)\n"},
      {"TwitterMac", "loginFinished", "https://x/cb?oauth_token=T&oauth_verifier=V",
       "message TwitterMac loginFinished (hidden, 43 bytes)\n"},
      {"FacebookMac", "dialogFinishedWithUrl", "https://x/r?post_id=1",
       "message FacebookMac dialogFinishedWithUrl (hidden, 21 bytes)\n"},
      {"FacebookMac", "didReceiveAccessToken", nullptr,
       "message FacebookMac didReceiveAccessToken (null)\n"},
      {"FacebookMac", "didFailWithError", "cancelled",
       "message FacebookMac didFailWithError cancelled\n"},
      {"SharingMac", "requestSucceeded", "{}", "message SharingMac requestSucceeded {}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printed(c.receiver, c.method, c.param), c.line) << c.method;
  }
  // Hiding changes what is printed, not what is heard: the listener gets one call per message here
  // too.
  EXPECT_EQ(heard.size(), std::size(cases));
}

}  // namespace
