// Every export called from a second thread while the main thread pumps: the core is the
// main thread's alone, so nothing runs there but UnitySendMessage's hop. Also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "host/agent_settings.h"
#include "named_cases.h"
#include "parlevo/parlevo.h"
#include "platform/share_services.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace persisted_token_keys;

// The name must be the export's exact name, since the expected log line is built from it.
struct OffMainCase {
  const char* name;
  // Calls the export; whether it gave its empty result.
  std::function<bool()> call;
};

// At namespace scope so that its address is valid whenever the case runs. The export takes an
// opaque handle, and this json array's address is cast to it.
const nlohmann::json kItems = nlohmann::json::array({"hello"});

// For exports that return nothing: they count as having given their empty result, so one check of
// the count serves all cases.
bool nothing(std::function<void()> call) {
  call();
  return true;
}

const OffMainCase kCases[] = {
    {"_facebookInit", [] { return nothing([] { _facebookInit("other"); }); }},
    {"_facebookLogin", [] { return nothing([] { _facebookLogin("email", 1); }); }},
    {"_facebookGetAccessToken",
     [] {
       char* token = _facebookGetAccessToken();
       // free accepts null, so this is right for the expected null and leaks nothing if a token
       // does come back.
       std::free(token);
       return token == nullptr;
     }},
    {"_facebookShowDialog",
     [] {
       return nothing(
           [] { _facebookShowDialog("feed", "fbconnect://success", R"({"access_token":"T"})"); });
     }},
    {"_sharingFetchAccountsWithAccountType",
     [] { return nothing([] { _sharingFetchAccountsWithAccountType("google", nullptr); }); }},
    {"_sharingPerformRequestWithAccount",
     [] {
       return nothing([] {
         _sharingPerformRequestWithAccount("google", "user", "https://127.0.0.1:9/", 0, nullptr);
       });
     }},
    {"_sharingSharingArrayFromItems",
     [] {
       ParlevoShareItemList* list =
           _sharingSharingArrayFromItems(reinterpret_cast<const ParlevoItemList*>(&kItems));
       // Deleting null does nothing; a list that did come back is deleted as the vector behind the
       // opaque handle.
       delete reinterpret_cast<std::vector<ShareItem>*>(list);
       return list == nullptr;
     }},
    {"_sharingCanShareItems", [] { return _sharingCanShareItems(R"(["hello"])", "mail") == 0; }},
    {"_sharingShareItems",
     [] { return nothing([] { _sharingShareItems(R"(["hello"])", "mail"); }); }},
    {"_parlevoSetSetting",
     [] {
       _parlevoSetSetting("PARLEVO_LOGIN_AGENT", "browser");
       // The export returns nothing, so the setting itself is read: Automatic means that "browser"
       // was not applied.
       return agentSettings().agent == LoginAgent::Automatic;
     }},
    {"_twitterLogin", [] { return nothing([] { _twitterLogin("REQ"); }); }},
    {"_twitterShowWebIntent", [] { return nothing([] { _twitterShowWebIntent("hi", nullptr); }); }},
    {"_twitterPostImage",
     [] { return nothing([] { _twitterPostImage("status", "/proc/self/exe", "OAuth x"); }); }},
};

class OffMainThread : public ::testing::TestWithParam<OffMainCase> {
 protected:
  // Makes a client with a stored token on the main thread and sharing available, so a call that
  // did get through would have something to act on. The queue and log are emptied last, so that
  // what a test counts comes from its own calls.
  OffMainThread() {
    fake.credentials.items[kToken] = "stored";
    fake.defaults.entries[kPermissions] = std::string("email");
    fake.defaults.entries[kApplicationId] = std::string("app");
    fake.shares.available = true;
    _facebookInit("app");
    fake.mainQueue.drain();
    fake.log.take();
  }

  // Runs `call` twice on a second thread while this thread keeps pumping.
  void callBesidePumps(const std::function<void()>& call) {
    // Atomic because the second thread sets it while this one polls it.
    std::atomic<bool> done{false};
    std::thread caller([&] {
      call();
      // The second call shows whether an export logs once or at each call.
      call();
      done = true;
    });
    // Running tasks while the export is being called lets ThreadSanitizer see state that both
    // threads touch.
    while (!done) {
      fake.mainQueue.runPending();
      std::this_thread::yield();
    }
    // Joined before the tests check anything, so the fakes are read with no other thread at work.
    caller.join();
  }

  std::string tokenOnTheMainThread() {
    char* token = _facebookGetAccessToken();
    // A std::string must not be built from a null pointer, so a missing token gets a text of its
    // own that cannot match "stored".
    std::string text = token ? token : "(null)";
    std::free(token);
    return text;
  }

  testing::FakePlatform fake;
};

TEST_P(OffMainThread, DoesNothingButLogOnce) {
  // Counted before the calls, so the check is that the number has not changed, not that it is
  // zero.
  const size_t delayed = fake.mainQueue.delayedCount();  // the usage report's
  std::atomic<int> empty{0};
  callBesidePumps([&] { empty += GetParam().call() ? 1 : 0; });
  EXPECT_EQ(empty, 2);
  // Two calls, one line: the second is refused without a word.
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{std::string(GetParam().name) + " called off the main thread"});
  // Nothing may be queued for later either, as such a task would do the refused work on the main
  // thread after the call had returned.
  EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
  EXPECT_EQ(fake.mainQueue.delayedCount(), delayed);
  EXPECT_TRUE(fake.browser.urls.empty());
  EXPECT_TRUE(fake.windows.names.empty());
  EXPECT_TRUE(fake.http.exchanges.empty());
  EXPECT_TRUE(fake.cookies.calls.empty());
  EXPECT_TRUE(fake.accounts.takeAccessRequests().empty());
  EXPECT_TRUE(fake.shares.queried.empty());
  EXPECT_TRUE(fake.shares.shares.empty());
  fake.mainQueue.drain();
  EXPECT_TRUE(fake.takeMessages().empty());
  // The client made on the main thread is still the one, token and all.
  EXPECT_EQ(tokenOnTheMainThread(), "stored");
}

INSTANTIATE_TEST_SUITE_P(Exports, OffMainThread, ::testing::ValuesIn(kCases), testing::caseName);

// A TEST_F on this fixture runs once and has no parameter, so it must not use GetParam.
TEST_F(OffMainThread, UnitySendMessageStillHopsToTheMainThread) {
  callBesidePumps([] { UnitySendMessage("Receiver", "method", "param"); });
  fake.mainQueue.drain();
  testing::RecordedMessages messages = fake.takeMessages();
  ASSERT_EQ(messages, (testing::RecordedMessages{{"Receiver", "method", "param", {}},
                                                 {"Receiver", "method", "param", {}}}));
  // Equality of messages leaves the thread out, so the hop is checked here by itself.
  for (const auto& m : messages) EXPECT_EQ(m.thread, std::this_thread::get_id());
  // Unlike the refused exports, this one logs at each call, so two calls give two lines.
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>(
                2, "UnitySendMessage called on background thread. reverting to main thread"));
}

}  // namespace
}  // namespace parlevo
