/*
 * Drives the exported Facebook functions against the fake platform and checks the authorize
 * address, the messages to the host and the token handed back. A stored login is planted in the
 * fake credentials and defaults before the init that should pick it up. After each test the
 * fixture drains the main queue and expects no hold, message or log line left, so a test has to
 * take whatever it causes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "named_cases.h"
#include "parlevo/parlevo.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace persisted_token_keys;

// Through the process-wide manager, as a host calls it: every test initialises first.
class FacebookExports : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.holds(), 0);
    fake.mainQueue.drain();
    EXPECT_TRUE(fake.takeMessages().empty());
    EXPECT_TRUE(fake.log.take().empty());
  }
  // Empty when there is no window or it loaded nothing, so a search in it finds nothing instead of
  // reading a missing entry.
  std::string lastLoad() const {
    auto window = fake.windows.last();
    return window && !window->loads.empty() ? window->loads.back() : "";
  }
  // The token goes to the credential store and the rest to the defaults, under the same
  // application id the tests pass to init.
  void persist(const std::string& token, const std::string& permissions) {
    fake.credentials.items[kToken] = token;
    fake.defaults.entries[kPermissions] = permissions;
    fake.defaults.entries[kApplicationId] = std::string("app");
  }

  testing::FakePlatform fake;
};

struct LoginCase {
  const char* name;
  const char* appId;
  const char* permissions;
  std::string clientAndScope;  // what the authorize address carries
};

class LoginArguments : public FacebookExports, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginArguments, ReachTheAuthorizeAddress) {
  _facebookInit(GetParam().appId);
  _facebookLogin(GetParam().permissions, 0);
  EXPECT_NE(lastLoad().find(GetParam().clientAndScope), std::string::npos) << lastLoad();
}

// Null permissions keep an empty scope parameter, but in the invalid UTF-8 case the redirect
// address runs straight into &type=, which shows that scope is left out altogether. The empty name
// between the commas of a,,b is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginArguments,
    ::testing::Values(
        LoginCase{"null_app_id_is_empty", nullptr, "email", "?client_id=&redirect_uri="},
        LoginCase{"empty_names_kept", "app", "a,,b", "&scope=a,,b&type="},
        LoginCase{"null_permissions_give_empty_scope", "app", nullptr, "&scope=&type="},
        LoginCase{"invalid_utf8_gives_no_scope", "app", "a\xC3", "login_success.html&type="}),
    testing::caseName);

TEST_F(FacebookExports, OnlyTheLowestByteForcesARelogin) {
  persist("stored", "email");
  _facebookInit("app");
  // 256 has a lowest byte of 0, so this is an ordinary login: the stored token fits and is
  // delivered without touching the cookies.
  _facebookLogin("email", 256);
  EXPECT_TRUE(fake.cookies.calls.empty());
  fake.mainQueue.runPending();
  EXPECT_EQ(fake.takeMessages(),
            (testing::RecordedMessages{{"FacebookMac", "didReceiveAccessToken", "stored", {}}}));

  // 0x101 has a lowest byte of 1, so the cookies are cleared and the authorize page is loaded
  // although the token in hand would fit.
  _facebookLogin("email", 0x101);
  EXPECT_EQ(fake.cookies.calls, std::vector<std::string>{"all"});
  EXPECT_NE(lastLoad().find("&scope=email&"), std::string::npos);
}

TEST_F(FacebookExports, GetAccessTokenGivesAFreshCopyEachTimeOrNull) {
  _facebookInit("app");
  EXPECT_EQ(_facebookGetAccessToken(), nullptr);
  persist("stored", "email");
  // The first init found no token; this one runs with the token stored.
  _facebookInit("app");
  char* first = _facebookGetAccessToken();
  char* second = _facebookGetAccessToken();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Two separate blocks, so the host can free one and go on using the other.
  EXPECT_NE(first, second);
  EXPECT_STREQ(first, "stored");
  EXPECT_STREQ(second, "stored");
  std::free(first);
  std::free(second);

  // A login in progress has dropped the token in hand.
  _facebookLogin("other", 0);
  EXPECT_EQ(_facebookGetAccessToken(), nullptr);
}

// Each init asks ahead what the first sharing calls need; whether to ask the system
// again is the back end's to decide. Nothing is awaited.
TEST_F(FacebookExports, InitPreparesTheSharingAvailabilityWithoutAskingForIt) {
  _facebookInit("app");
  _facebookInit("app");
  EXPECT_EQ(fake.accounts.availabilityPreparations, 2);
  EXPECT_EQ(fake.shares.availabilityPreparations, 2);
  EXPECT_EQ(fake.accounts.availabilityChecks, 0);
}

}  // namespace
}  // namespace parlevo
