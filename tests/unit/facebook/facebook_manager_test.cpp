/*
 * Drives a FacebookManager through a fake platform and checks the messages, log lines, cookies and
 * requests that come out. A test typically sets an application id, starts a login, moves the fake
 * window to an address and then drains the main queue, where the manager's messages wait. The
 * fixture owns both the platform and the manager, and its tear-down fails on queued work, log
 * lines or messages left over, so a test has to take every log line it expects.
 */
#include "facebook/facebook_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "facebook/facebook_endpoints.h"
#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace persisted_token_keys;

using namespace std::chrono_literals;
using testing::RecordedMessages;

// The parameters go after "#", so the manager has to find them in the fragment of the login
// success address, as in "#access_token=Tok&expires_in=60".
std::string success(const std::string& fragment) {
  return endpoints::facebookLoginSuccess() + "#" + fragment;
}

class Manager : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_TRUE(fake.takeMessages().empty());
  }
  // After the credential store's answer, where a token was written, and the queued
  // message itself.
  RecordedMessages delivered() {
    fake.mainQueue.drain();
    return fake.takeMessages();
  }
  // A list of exactly one message: comparing it with delivered() also fails when a second message
  // was sent.
  static RecordedMessages message(const char* method, std::optional<std::string> param) {
    return {{"FacebookMac", method, std::move(param), {}}};
  }
  // The newest window only; a test that needs an earlier one has to keep its own pointer.
  std::shared_ptr<testing::FakeBrowserWindow> window() const { return fake.windows.last(); }

  // Declared before the manager, so it is built first and destroyed last.
  testing::FakePlatform fake;
  std::shared_ptr<FacebookManager> manager = FacebookManager::create();
};

struct ResultCase {
  const char* name;
  std::function<void(testing::FakeBrowserWindow&)> drive;
  const char* method;
  std::optional<std::string> param;
  // Lines expected from the drive step alone; any logged later, while draining, fail in the
  // tear-down.
  std::vector<std::string> log;
};

class TokenResults : public Manager, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(TokenResults, BecomeMessagesToFacebookMac) {
  manager->setAppId("app");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  GetParam().drive(*window());
  EXPECT_EQ(fake.log.take(), GetParam().log);
  EXPECT_EQ(delivered(), message(GetParam().method, GetParam().param));
}

// The error text is passed on undecoded: "Bad+thing" keeps its plus sign. Parameters with neither
// a token nor an error fail with a fixed text, so the game still gets an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenResults,
    ::testing::Values(ResultCase{"token",
                                 [](auto& w) {
                                   w.reach(success("access_token=Tok&expires_in=60"));
                                 },
                                 "didReceiveAccessToken",
                                 "Tok",
                                 {}},
                      ResultCase{"error",
                                 [](auto& w) { w.reach(success("error_description=Bad+thing")); },
                                 "didFailWithError",
                                 "Bad+thing",
                                 {}},
                      ResultCase{"neither",
                                 [](auto& w) { w.reach(success("x=1")); },
                                 "didFailWithError",
                                 "no access token in the login response",
                                 {}},
                      ResultCase{"closed",
                                 [](auto& w) {
                                   w.reach("https://127.0.0.1:9/login.php");
                                   w.close();
                                 },
                                 "didFailWithError",
                                 "cancelled",
                                 {"windowWillClose"}},
                      ResultCase{"failed_before_shown",
                                 [](auto& w) { w.fail("Connection refused"); },
                                 "didFailWithError",
                                 "Connection refused",
                                 {}}),
    testing::caseName);

TEST_F(Manager, ACachedLoginAnswersOnlyAfterTheCallReturned) {
  // Reuse needs both the token text in the credential store and the permissions in the defaults,
  // which here match the ones requested.
  fake.credentials.items[kToken] = "stored";
  fake.defaults.entries[kPermissions] = std::string("email");
  manager->setAppId("app");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  // The answer is only queued at this point, so no message reaches the game from inside its own
  // call.
  EXPECT_TRUE(fake.takeMessages().empty());
  EXPECT_EQ(delivered(), message("didReceiveAccessToken", "stored"));
  EXPECT_TRUE(fake.windows.names.empty());
}

// A game hears of its token while the keyring write is still pending; a forced login
// that starts meanwhile drops the token in hand.
TEST_F(Manager, ATokenIsReportedBeforeTheKeyringHoldsIt) {
  // Store work now waits for runAll(), which holds the gap between report and write open.
  fake.storeQueue.mode = testing::FakeBackgroundQueue::Mode::whenTold;
  manager->setAppId("app");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  window()->reach(success("access_token=First"));
  ASSERT_EQ(fake.credentials.items.count(kToken), 0u) << "the keyring write is pending";
  EXPECT_EQ(delivered(), message("didReceiveAccessToken", "First"));
  manager->loginWithPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  fake.storeQueue.runAll();
  EXPECT_TRUE(delivered().empty());
}

TEST_F(Manager, LoginBeforeInitLogsAndSendsNothing) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(
      fake.log.take(),
      std::vector<std::string>{"loginWithPermissions called before init. Aborting login process"});
  EXPECT_TRUE(fake.cookies.calls.empty());
  EXPECT_TRUE(delivered().empty());
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
}

TEST_F(Manager, ForcedReloginDeletesEveryCookieFirstEvenBeforeInit) {
  // Forcing deletes the cookies before the application id is checked, so the call that aborts has
  // deleted them as well.
  manager->loginWithPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(fake.cookies.calls, std::vector<std::string>{"all"});
  EXPECT_EQ(
      fake.log.take(),
      std::vector<std::string>{"loginWithPermissions called before init. Aborting login process"});

  manager->setAppId("app");
  // Without force these two entries would answer the login from the cache; with it a window opens
  // and the token is gone.
  fake.credentials.items[kToken] = "stored";
  fake.defaults.entries[kPermissions] = std::string("email");
  manager->loginWithPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(fake.cookies.calls, (std::vector<std::string>{"all", "all"}));
  ASSERT_TRUE(window());
  EXPECT_EQ(window()->loads.size(), 1u);
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
}

TEST_F(Manager, ASecondInitHidesTheOpenWindowWhichThenReachesNobody) {
  manager->setAppId("first");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  auto old = window();
  old->reach("https://127.0.0.1:9/login.php");
  ASSERT_TRUE(old->visible);

  manager->setAppId("second");
  EXPECT_FALSE(old->visible);
  // Success, failure and close are all tried, since each would otherwise end in a message, and the
  // first in a stored token.
  old->reach(success("access_token=Tok"));
  old->fail("late");
  old->close();
  EXPECT_TRUE(delivered().empty());
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  EXPECT_TRUE(fake.credentials.items.empty());

  manager->loginWithPermissions(PermissionList{"email"}, false);
  ASSERT_NE(window(), old);
  // The trailing "&" makes the whole id count, so an id that merely starts with "second" does not
  // match.
  EXPECT_NE(window()->loads.at(0).find("client_id=second&"), std::string::npos);
}

TEST_F(Manager, WithoutACredentialStoreTheTokenLastsForTheRun) {
  fake.credentials.available = false;
  fake.defaults.entries[kPermissions] = std::string("old");
  manager->setAppId("app");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  window()->reach(success("access_token=secret-token&expires_in=60"));
  EXPECT_EQ(delivered(), message("didReceiveAccessToken", "secret-token"));
  const auto lines = fake.log.take();
  EXPECT_EQ(lines, std::vector<std::string>{"could not keep the access token in the credential "
                                            "store; it is kept for this run only"});
  EXPECT_TRUE(fake.defaults.entries.empty());

  manager->setAppId("app");
  EXPECT_EQ(manager->getAccessToken(), "secret-token");
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(delivered(), message("didReceiveAccessToken", "secret-token"));
  // Reporting the reused token tries the store again.
  EXPECT_EQ(fake.log.take(), lines);
  EXPECT_TRUE(fake.defaults.entries.empty());
}

TEST_F(Manager, EachInitReportsUsageTenSecondsLaterWithTheIdCurrentThen) {
  // take() empties the record, so each call returns only the requests made since the one before.
  auto reportedIds = [&] {
    std::vector<std::string> bodies;
    for (const auto& exchange : fake.http.take()) bodies.push_back(exchange.request.body);
    return bodies;
  };
  auto body = [](const std::string& id) {
    return "plugin=featured_resources&payload=%7B%22appid%22:%22" + id +
           "%22,%22resource%22:%22vossel_parlevo%22,%22version%22:%221.0.0%22%7D";
  };
  manager->setAppId("one");
  // 9999 ms leaves the timer just short of its ten seconds; the next 1 ms makes it due. The report
  // then passes from the main queue to the background queue, and each has to be run by hand.
  fake.mainQueue.advance(9999ms);
  EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
  fake.mainQueue.advance(1ms);
  EXPECT_EQ(fake.mainQueue.runPending(), 1u);
  EXPECT_EQ(fake.backgroundQueue.runAll(), 1u);
  EXPECT_EQ(reportedIds(), std::vector<std::string>{body("one")});

  // Read when the report runs, not when it was scheduled.
  manager->setAppId("two");
  fake.mainQueue.advance(10s);
  fake.mainQueue.runPending();
  // The second report already waits on the background queue when the id changes, so it carries
  // "three", and so does the report this init schedules itself.
  manager->setAppId("three");
  EXPECT_EQ(fake.backgroundQueue.runAll(), 1u);
  fake.mainQueue.advance(10s);
  fake.mainQueue.runPending();
  EXPECT_EQ(fake.backgroundQueue.runAll(), 1u);
  EXPECT_EQ(reportedIds(), (std::vector<std::string>{body("three"), body("three")}));
  EXPECT_EQ(fake.http.synchronousTimeouts.size(), 3u);
}

TEST_F(Manager, AppIdIsAbsentBeforeInitAndReadSafelyFromAnotherThread) {
  EXPECT_EQ(manager->appId(), std::nullopt);
  manager->setAppId("a");
  std::optional<std::string> seen;
  // The two ids differ greatly in length, so a read that overlapped a write without locking could
  // yield a text that is neither.
  std::thread reader([&] {
    for (int i = 0; i < 1000; ++i) {
      seen = manager->appId();
      ASSERT_TRUE(seen == "a" || seen == "a-much-longer-application-id-than-before");
    }
  });
  for (int i = 0; i < 50; ++i)
    manager->setAppId(i % 2 ? "a" : "a-much-longer-application-id-than-before");
  // Joined before the test returns, since destroying a joinable std::thread ends the program.
  reader.join();
}

}  // namespace
}  // namespace parlevo
