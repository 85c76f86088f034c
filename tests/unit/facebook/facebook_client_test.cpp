/*
 * These tests drive the login client against a fake platform, from the request for a token to the
 * result its delegate receives. A request is either answered from the persisted token or loads the
 * authorize page in a hidden window; the test then plays the pages, failures or closing. The
 * success page's fragment yields a token or an error, and a new token is persisted with its
 * permissions, app id and expiry. The token itself lives in the credential store and the other
 * values in the defaults. The credential store answers through the main queue, so tests run
 * pending work before they look at what was stored.
 */
#include <gtest/gtest.h>

#include <functional>

#include "facebook/facebook.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace persisted_token_keys;

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// Keeps every result in order, repeats included, so that tests can count reports as well as
// compare them. A device code in these window logins is a failure in itself.
class RecordingDelegate final : public FacebookDelegate {
 public:
  void tokenResult(const TokenResult& result) override { results.push_back(result); }
  void deviceCodeReceived(const std::string&) override { ADD_FAILURE() << "not a device login"; }
  std::vector<TokenResult> results;
};

// The fields are the valid flag, the error and the token, in that order. A success has no error at
// all, and a failure has no token.
TokenResult valid(std::string token) {
  return {true, std::nullopt, std::move(token)};
}
TokenResult failure(std::string error) {
  return {false, std::move(error), std::nullopt};
}

class FacebookClient : public ::testing::Test {
 protected:
  void TearDown() override {
    // Drained first, so that lines logged by late work are caught as well. A test that expects log
    // lines has to take them itself, as the ones that close the window do.
    fake.mainQueue.drain();
    EXPECT_TRUE(fake.log.take().empty());
  }

  // The id "app" is the same one that persist() stores and authorize() expects. Clients made in
  // one test share the delegate and the persisted token.
  std::shared_ptr<Facebook> makeClient() {
    return std::make_shared<Facebook>("app", delegate, persisted);
  }
  // Call this before makeClient(), because a new client picks up the stored token when it is made.
  // Without an expiry no entry is written, which means that the token never expires.
  void persist(const std::string& permissions, std::optional<TimePoint> expiry) {
    fake.credentials.items[kToken] = "stored";
    fake.defaults.entries[kPermissions] = permissions;
    fake.defaults.entries[kApplicationId] = std::string("app");
    if (expiry) fake.defaults.entries[kExpiry] = *expiry;
  }
  // Built with the program's own endpoint function, so it shows that the right permissions were
  // passed on but not how the address is spelled; AuthorizeAddressCarriesEveryValueUnchanged
  // checks the spelling.
  static std::string authorize(const std::optional<std::string>& permissions) {
    return endpoints::facebookAuthorize("app", permissions);
  }
  static std::string success(const std::string& fragment) {
    return endpoints::facebookLoginSuccess() + "#" + fragment;
  }
  std::shared_ptr<testing::FakeBrowserWindow> window() const { return fake.windows.last(); }
  TimePoint now() const { return fake.clock.current; }

  // Declared first, so the fake platform exists before the delegate and the persisted token are
  // made and is destroyed after them.
  testing::FakePlatform fake;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<PersistedToken> persisted = std::make_shared<PersistedToken>();
};

struct FreshnessCase {
  const char* name;
  std::string stored;
  std::optional<std::chrono::seconds> expiresIn;  // absent: never expires
  std::optional<PermissionList> requested;
  bool reused;
};

// WithParamInterface rather than TestWithParam, since FacebookClient already derives from
// ::testing::Test and a second such base would be ambiguous.
class Freshness : public FacebookClient, public ::testing::WithParamInterface<FreshnessCase> {};

TEST_P(Freshness, ReusesOnlyAMatchingUnexpiredToken) {
  const auto& c = GetParam();
  std::optional<TimePoint> expiry;
  if (c.expiresIn) expiry = now() + *c.expiresIn;
  persist(c.stored, expiry);
  auto client = makeClient();
  // The second argument allows the persisted token to be used; false forces a new login.
  client->getAccessTokenForPermissions(c.requested, true);
  if (c.reused) {
    // Checked without running the queue: a reused token is reported within the call itself, and no
    // window is asked for.
    EXPECT_EQ(delegate->results, std::vector<TokenResult>{valid("stored")});
    EXPECT_TRUE(fake.windows.names.empty());
    EXPECT_EQ(client->accessToken(), "stored");
  } else {
    EXPECT_TRUE(delegate->results.empty());
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->loads, std::vector<std::string>{authorize(permissionText(c.requested))});
    // The client lets go of the unsuitable token as soon as the login starts, although the stored
    // copy remains.
    EXPECT_EQ(client->accessToken(), std::nullopt);
    // The stale token's entries stay until a new token is reported.
    EXPECT_EQ(fake.credentials.items.at(kToken), "stored");
  }
}

// The requested names are joined with commas and used as the pattern for the stored text, which is
// why * and ? work as wildcards and order matters. An expiry equal to the current time still
// counts as fresh, and one second earlier does not. A request without permissions matches nothing,
// even if the token never expires, while a list with one empty name matches an empty stored text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Freshness,
    ::testing::Values(
        FreshnessCase{"same", "email,user_likes", 60s, PermissionList{"email", "user_likes"}, true},
        FreshnessCase{"case_ignored", "EMAIL,User_Likes", 60s,
                      PermissionList{"email", "user_likes"}, true},
        FreshnessCase{"order_matters", "email,user_likes", 60s,
                      PermissionList{"user_likes", "email"}, false},
        FreshnessCase{"subset_fails", "email,user_likes", 60s, PermissionList{"email"}, false},
        FreshnessCase{"star_matches_any", "email,user_likes", 60s, PermissionList{"*"}, true},
        FreshnessCase{"question_matches_one", "email", 60s, PermissionList{"e?ail"}, true},
        FreshnessCase{"empty_matches_empty", "", std::nullopt, PermissionList{""}, true},
        FreshnessCase{"never_expires", "email", std::nullopt, PermissionList{"email"}, true},
        FreshnessCase{"expiry_equal_to_now_passes", "email", 0s, PermissionList{"email"}, true},
        FreshnessCase{"passed_expiry_fails", "email", -1s, PermissionList{"email"}, false},
        FreshnessCase{"no_requested_text_matches_nothing", "email", std::nullopt, std::nullopt,
                      false}),
    testing::caseName);

TEST_F(FacebookClient, AuthorizeAddressCarriesEveryValueUnchanged) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email", "user_likes"}, true);
  EXPECT_EQ(window()->loads,
            std::vector<std::string>{
                "https://127.0.0.1:9/oauth/authorize?client_id=app&redirect_uri=http://"
                "127.0.0.1:9/connect/login_success.html&scope=email,user_likes&type=user_agent&"
                "display=popup"});
  // An empty list and an absent one differ: the first sends an empty scope entry, the second
  // leaves scope out altogether. All three requests load into the same window, hence back().
  client->getAccessTokenForPermissions(PermissionList{}, true);
  EXPECT_NE(window()->loads.back().find("&scope=&type=user_agent"), std::string::npos);
  client->getAccessTokenForPermissions(std::nullopt, true);
  EXPECT_EQ(window()->loads.back().find("scope"), std::string::npos);
}

TEST_F(FacebookClient, WindowIsSetUpHiddenAndFloating) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(fake.windows.names, std::vector<std::string>{"FacebookBrowser"});
  ASSERT_TRUE(window());
  EXPECT_EQ(window()->title, "Facebook");
  EXPECT_TRUE(window()->floating);
  EXPECT_FALSE(window()->delegate.expired());
  EXPECT_FALSE(window()->visible);
}

TEST_F(FacebookClient, SuccessWithoutALoginPageNeverShowsTheWindow) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  window()->reach(
      "https://127.0.0.1:9/connect/login_success.html#access_token=AB%2Bc&expires_in=3600");
  fake.mainQueue.runPending();  // the credential store's answer
  // The token is reported and stored just as it stood in the address, with %2B left undecoded.
  EXPECT_EQ(delegate->results, std::vector<TokenResult>{valid("AB%2Bc")});
  EXPECT_EQ(window()->shows, 0);
  // The success page hides the window even if it was never shown.
  EXPECT_EQ(window()->hides, 1);
  EXPECT_EQ(client->accessToken(), "AB%2Bc");
  EXPECT_EQ(fake.credentials.items.at(kToken), "AB%2Bc");
  // The whole map is compared, which also proves that the token itself is not written to the
  // defaults.
  EXPECT_EQ(fake.defaults.entries,
            (std::map<std::string, DefaultsValue>{{kExpiry, now() + 3600s},
                                                  {kPermissions, std::string("email")},
                                                  {kApplicationId, std::string("app")}}));
}

struct LoginPageCase {
  const char* name;
  std::function<void(testing::FakeBrowserWindow&)> drive;
  bool shown;
};

class LoginPages : public FacebookClient, public ::testing::WithParamInterface<LoginPageCase> {};

TEST_P(LoginPages, ShowTheWindowWhenAPageNeedsTheUser) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  GetParam().drive(*window());
  EXPECT_EQ(window()->visible, GetParam().shown);
  EXPECT_TRUE(delegate->results.empty());
}

// An ordinary page shows the window only once it has finished, so a redirect that passes through
// it quickly stays unseen. The uiserver.php page shows it on commit already. The success page is
// recognised by a case-sensitive comparison, so with a capital scheme it counts as an ordinary
// page: the window appears and no token is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginPages,
    ::testing::Values(
        LoginPageCase{"login_page_finished",
                      [](auto& w) { w.reach("https://127.0.0.1:9/login.php"); }, true},
        LoginPageCase{"uiserver_committed",
                      [](auto& w) { w.commit("http://127.0.0.1:9/connect/uiserver.php?x=1"); },
                      true},
        LoginPageCase{"other_page_committed_only",
                      [](auto& w) { w.commit("https://127.0.0.1:9/login.php"); }, false},
        LoginPageCase{"capital_scheme_is_not_the_success_page",
                      [](auto& w) {
                        w.reach("HTTPS://127.0.0.1:9/connect/login_success.html#access_token=t");
                      },
                      true}),
    testing::caseName);

struct OutcomeCase {
  const char* name;
  std::string fragment;
  TokenResult result;
  std::optional<std::string> token;
};

class SuccessAddress : public FacebookClient, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(SuccessAddress, ReportsTheTokenOrTheError) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  // Brings the window up first, so that the check for a hidden window below proves something.
  window()->reach("https://127.0.0.1:9/login.php");
  window()->reach(success(GetParam().fragment));
  fake.mainQueue.runPending();  // the credential store's answer
  EXPECT_FALSE(window()->visible);
  EXPECT_EQ(delegate->results, std::vector<TokenResult>{GetParam().result});
  EXPECT_EQ(client->accessToken(), GetParam().token);
  if (GetParam().result.valid) {
    EXPECT_EQ(fake.credentials.items.at(kToken), *GetParam().token);
  } else {
    // A failed login writes nothing at all, neither to the credential store nor to the defaults.
    EXPECT_TRUE(fake.credentials.items.empty());
    EXPECT_TRUE(fake.defaults.entries.empty());
  }
}

// The token is looked for first and wins over an error in the same fragment; even an empty one
// counts as a valid result. Error text is passed on undecoded, so Some+text keeps its plus. With
// neither present, the client supplies an error text of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuccessAddress,
    ::testing::Values(OutcomeCase{"token", "access_token=T&expires_in=60", valid("T"), "T"},
                      OutcomeCase{"empty_token_still_counts", "access_token=&expires_in=60",
                                  valid(""), ""},
                      OutcomeCase{"name_in_capitals", "ACCESS_TOKEN=T", valid("T"), "T"},
                      OutcomeCase{"token_wins_over_error", "access_token=T&error_description=bad",
                                  valid("T"), "T"},
                      OutcomeCase{"error_undecoded", "error_description=Some+text",
                                  failure("Some+text"), std::nullopt},
                      OutcomeCase{"neither", "state=1",
                                  failure("no access token in the login response"), std::nullopt}),
    testing::caseName);

struct LifetimeCase {
  const char* name;
  std::string fragment;
  // The clock's own duration rather than whole seconds, because the 3600.5 case needs the half
  // second.
  std::optional<std::chrono::system_clock::duration> expiresIn;  // absent: never
};

class Lifetimes : public FacebookClient, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(Lifetimes, ReadAsSinglePrecisionSeconds) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  // The fragment is appended directly after the token, so each case brings its own leading &.
  window()->reach(success("access_token=T" + GetParam().fragment));
  fake.mainQueue.runPending();  // the credential store's answer
  // Stays empty for a lifetime of zero, an unreadable one or none, since no expiry entry may then
  // be written and the token never expires.
  std::optional<DefaultsValue> expiry;
  if (GetParam().expiresIn) expiry = now() + *GetParam().expiresIn;
  EXPECT_EQ(fake.defaults.objectForKey(kExpiry), expiry);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lifetimes,
    ::testing::Values(LifetimeCase{"zero", "&expires_in=0", std::nullopt},
                      LifetimeCase{"letters", "&expires_in=abc", std::nullopt},
                      LifetimeCase{"absent", "", std::nullopt},
                      LifetimeCase{"fraction", "&expires_in=3600.5", 3600s + 500ms},
                      LifetimeCase{"space_and_letters", "&expires_in= 42xyz", 42s},
                      LifetimeCase{"exponent", "&expires_in=1e3", 1000s},
                      LifetimeCase{"rounded_above_two_to_the_24", "&expires_in=16777217",
                                   16777216s}),
    testing::caseName);

TEST_F(FacebookClient, EveryFinishedFrameOfTheSuccessPageReportsAgain) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  window()->reach(success("access_token=T"));
  // The same page finishing again, as a second frame would, is reported again rather than filtered
  // out.
  window()->finish();
  // At once, while the credential store's answer is still queued.
  EXPECT_EQ(delegate->results, (std::vector<TokenResult>{valid("T"), valid("T")}));
}

TEST_F(FacebookClient, TwoLoginsShareOneWindowAndAClosedWindowIsMadeAgain) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  auto first = window();
  first->reach(success("access_token=T"));
  fake.mainQueue.runPending();  // the credential store's answer
  // Forced, because the token just stored for the same permissions would otherwise answer the
  // request without touching the window.
  client->getAccessTokenForPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(fake.windows.names.size(), 1u);
  EXPECT_EQ(first->loads.size(), 2u);

  first->reach("https://127.0.0.1:9/login.php");
  // Closing reports the cancel at once and leaves the client without a token, even though the
  // login before it succeeded.
  first->close();
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"windowWillClose"});
  EXPECT_EQ(delegate->results, (std::vector<TokenResult>{valid("T"), failure("cancelled")}));
  EXPECT_EQ(client->accessToken(), std::nullopt);
  // The controller goes on the next turn, never inside the window's own callback.
  EXPECT_FALSE(first->owner.expired());
  fake.mainQueue.runPending();
  EXPECT_TRUE(first->owner.expired());

  client->getAccessTokenForPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(fake.windows.names.size(), 2u);
  // The test still holds the first window, so the two pointers differ only if a new window was
  // really made.
  EXPECT_NE(window(), first);
}

TEST_F(FacebookClient, ForcedLoginIgnoresAFreshTokenAndACancelLeavesItPersisted) {
  persist("email", std::nullopt);
  auto client = makeClient();
  // The persisted token never expires and matches, so only the false argument causes the page load
  // here.
  client->getAccessTokenForPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(window()->loads.size(), 1u);
  EXPECT_EQ(client->accessToken(), std::nullopt);
  window()->reach("https://127.0.0.1:9/login.php");
  window()->close();
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"windowWillClose"});
  EXPECT_EQ(client->accessToken(), std::nullopt);
  EXPECT_EQ(fake.credentials.items.at(kToken), "stored");

  // The cancelled login cost the client its token in memory only. With reuse allowed again, the
  // stored copy answers and becomes the current token once more.
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(delegate->results, (std::vector<TokenResult>{failure("cancelled"), valid("stored")}));
  EXPECT_EQ(client->accessToken(), "stored");
}

TEST_F(FacebookClient, ANewClientHoldsThePersistedTokenEvenExpired) {
  // Expiry is not looked at when a client is made, so accessToken() may return an expired token.
  // It is judged when a token is requested.
  persist("email", now() - 1h);
  EXPECT_EQ(makeClient()->accessToken(), "stored");
}

TEST_F(FacebookClient, APageThatFailsBeforeTheWindowShowsIsReportedOncePerLogin) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  window()->fail("Could not connect: Connection refused");
  // The same login fails a second time, for which no further result may arrive.
  window()->fail("Could not connect: Connection refused");
  EXPECT_EQ(delegate->results,
            std::vector<TokenResult>{failure("Could not connect: Connection refused")});

  // The next login tries the same window again.
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(fake.windows.names.size(), 1u);
  window()->reach("https://127.0.0.1:9/login.php");
  window()->fail("Connection reset");  // the user sees it and may close the window
  EXPECT_EQ(delegate->results.size(), 1u);
  EXPECT_TRUE(window()->visible);
}

TEST_F(FacebookClient, AWindowThatCannotBeMadeIsReportedAndTriedAgain) {
  // Keeps the login to the window, so that failing to make one is itself the result.
  fake.environment.values["PARLEVO_LOGIN_AGENT"] = "window";
  fake.windows.failure = "resource FacebookBrowser not found";
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  EXPECT_EQ(delegate->results,
            std::vector<TokenResult>{failure("resource FacebookBrowser not found")});
  fake.windows.failure.reset();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  // The names count attempts, the failed one included: the first request left nothing behind that
  // would stop the second from trying again.
  EXPECT_EQ(fake.windows.names.size(), 2u);
  ASSERT_TRUE(window());
  EXPECT_EQ(window()->loads.size(), 1u);
}

TEST_F(FacebookClient, AReleasedClientHidesItsWindowWhichThenReachesNobody) {
  auto client = makeClient();
  client->getAccessTokenForPermissions(PermissionList{"email"}, true);
  auto kept = window();
  kept->reach("https://127.0.0.1:9/login.php");
  ASSERT_TRUE(kept->visible);
  // Letting the client go hides the window and releases its controller immediately, with no turn
  // of the queue in between, unlike when the window is closed.
  client.reset();
  EXPECT_FALSE(kept->visible);
  EXPECT_TRUE(kept->owner.expired());
  kept->reach(success("access_token=T"));
  kept->fail("gone");
  // Nobody hears this close: no cancel is reported, and TearDown would fail if it logged
  // windowWillClose.
  kept->close();
  EXPECT_TRUE(delegate->results.empty());
}

TEST_F(FacebookClient, LogoutRemovesTheTokenThenTheServicesCookies) {
  persist("email", std::nullopt);
  // A token entry in the defaults, where new logins do not write one. Logout has to clear it
  // together with the entries that persist() made.
  fake.defaults.entries[kToken] = std::string("legacy");
  auto client = makeClient();
  client->invalidateCachedToken();
  EXPECT_EQ(client->accessToken(), std::nullopt);
  EXPECT_TRUE(fake.credentials.items.empty());
  EXPECT_TRUE(fake.defaults.entries.empty());
  // Cookies are removed for both the http and the https address of the service's host.
  EXPECT_EQ(fake.cookies.calls,
            (std::vector<std::string>{"url:http://127.0.0.1", "url:https://127.0.0.1"}));
  // Logout is silent: the delegate gets no result for it.
  EXPECT_TRUE(delegate->results.empty());
}

}  // namespace
}  // namespace parlevo
