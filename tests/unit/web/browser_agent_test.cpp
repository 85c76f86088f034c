// The flows in the desktop's browser, from the front ends to the messages the game
// hears, against the fake browser and listener.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "facebook/facebook_manager.h"
#include "facebook/persisted_token_keys.h"
#include "fake_platform.h"
#include "support/url_decoding.h"
#include "support/url_query.h"
#include "twitter/twitter_manager.h"
#include "web/browser_flows.h"
#include "web/open_windows.h"

namespace parlevo {
namespace {

using namespace std::chrono_literals;
using testing::RecordedMessages;

// The address that providers are told to send the user back to. The host and port in answer() have
// to agree with it.
constexpr const char* kListener = "http://127.0.0.1:29517";

// Shared ground for the browser flows: a test starts a flow, reads the page meant for the browser,
// and then answers, hands over or lets time pass. Time moves only when a test advances the fake
// queue, so the limits of 300 and 120 seconds cost no waiting.
class BrowserAgent : public ::testing::Test {
 protected:
  // This runs before the members of derived fixtures are built, so a manager created there already
  // finds the browser chosen.
  BrowserAgent() { fake.environment.values["PARLEVO_LOGIN_AGENT"] = "browser"; }
  void TearDown() override {
    // Checked before time is advanced: a flow that is still pending would otherwise be ended by
    // the clock and go unnoticed.
    EXPECT_EQ(BrowserFlows::shared().pendingCount(), 0u);
    fake.mainQueue.advance(120s);  // what ended unanswered keeps its address this long
    fake.mainQueue.drain();
    // The listener must be gone once the last kept address has expired, or its port would stay
    // open.
    EXPECT_FALSE(fake.loopback.listening());
    EXPECT_TRUE(fake.windows.names.empty());
    EXPECT_EQ(OpenWindows::shared().count(), 0u);
    EXPECT_EQ(delivered(), RecordedMessages{});
    EXPECT_EQ(fake.log.take(), std::vector<std::string>{});
  }
  RecordedMessages delivered() {
    // Draining first makes queued messages count, so an empty result means that nothing was on its
    // way.
    fake.mainQueue.drain();
    return fake.takeMessages();
  }
  // The browser posts what reached the answer address back, as the relay page does.
  int answer(const char* path, const std::string& query, const std::string& fragment = "") {
    // Both parts are escaped because they travel as single form fields: a=1&b=2 goes out as
    // a%3D1%26b%3D2 and so is not split into fields of its own.
    std::optional<LoopbackAnswer> page = fake.loopback.request(
        {"POST", "127.0.0.1:29517", path, "",
         "query=" + urlEncodeValue(query) + "&fragment=" + urlEncodeValue(fragment)});
    // Zero stands for no page at all, which keeps it apart from a refusal such as 403 or 410.
    return page ? page->status : 0;
  }
  void timeOut() { fake.mainQueue.advance(300s); }
  // The page the one-time address last handed to the browser sends it to, once.
  std::string lastPage() {
    // Each address may be followed only once, so the result is stored at the same index as its
    // address and later calls reuse it. At least one address must have been handed over, since
    // back() on an empty vector is undefined.
    while (pages_.size() < fake.browser.urls.size()) {
      pages_.push_back(fake.loopback.follow(fake.browser.urls[pages_.size()]));
    }
    return pages_.back();
  }
  // The state the last page ends with.
  std::string lastState() {
    const std::string url = lastPage();
    // The 6 skips state= and the rest of the string is taken, so this works only while state is
    // the last parameter.
    return url.substr(url.rfind("state") + 6);
  }

  testing::FakePlatform fake;

 private:
  std::vector<std::string> pages_;
};

class FacebookLoginInBrowser : public BrowserAgent {
 protected:
  // The manager is built by its member initializer before this body runs, so it can be used here.
  FacebookLoginInBrowser() { manager->setAppId("app"); }
  static RecordedMessages facebook(const char* method, const std::string& param) {
    return {{"FacebookMac", method, param, {}}};
  }
  std::shared_ptr<FacebookManager> manager = FacebookManager::create();
};

TEST_F(FacebookLoginInBrowser, TheAuthorizePageRedirectsToTheListenerAndTheTokenIsKept) {
  EXPECT_EQ(fake.windows.prewarms, 0);  // no window is ever needed
  manager->loginWithPermissions(PermissionList{"email"}, false);
  ASSERT_EQ(fake.browser.urls.size(), 1u);
  const std::string state = lastState();
  // The state differs from login to login, so it is read from the page first and put back into the
  // expected text; the comparison fixes everything around it.
  EXPECT_EQ(lastPage(), std::string("https://127.0.0.1:9/oauth/authorize?client_id=app"
                                    "&redirect_uri=") +
                            kListener +
                            "/facebook/login&scope=email&type=user_agent&display=popup"
                            "&state=" +
                            state);
  // The token comes in the fragment, which a browser does not send to a server by itself; that is
  // why the page has to post it back.
  EXPECT_EQ(answer("/facebook/login", "", "access_token=Tok&expires_in=60&state=" + state), 200);
  EXPECT_EQ(delivered(), facebook("didReceiveAccessToken", "Tok"));
  EXPECT_EQ(manager->getAccessToken(), "Tok");
  // The token is kept in two places, in the manager and in the credential store, and both must be
  // filled.
  EXPECT_EQ(fake.credentials.items[persisted_token_keys::kToken], "Tok");
  fake.browser.handOver();
  // The login is over, so neither the late hand-over nor the time limit may send anything;
  // TearDown checks that.
  timeOut();
}

TEST_F(FacebookLoginInBrowser, AnErrorArrivesUndecodedAndAForcedLoginAsksForThePassword) {
  manager->loginWithPermissions(PermissionList{"email"}, true);
  // The forced login adds auth_type just ahead of the state, which stays last.
  EXPECT_NE(lastPage().find("&display=popup&auth_type=reauthenticate&state="), std::string::npos);
  EXPECT_EQ(
      answer("/facebook/login", "",
             "error_reason=user_denied&error_description=The+user+denied&state=" + lastState()),
      200);
  // The plus signs reach the game as they came and are not turned into spaces.
  EXPECT_EQ(delivered(), facebook("didFailWithError", "The+user+denied"));
  EXPECT_TRUE(fake.credentials.items.empty());
}

// A wrong state and a missing one are both answered with 403, and neither ends the login. It stays
// pending until the time limit, so a stray request can neither log the user in nor cancel the real
// attempt.
TEST_F(FacebookLoginInBrowser, AForgedOrMissingStateChangesNothing) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(answer("/facebook/login", "", "access_token=Evil&state=" + std::string(32, '0')), 403);
  EXPECT_EQ(answer("/facebook/login", "", "access_token=Evil"), 403);
  EXPECT_EQ(delivered(), RecordedMessages{});
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  timeOut();
  EXPECT_EQ(delivered(), facebook("didFailWithError",
                                  "the time for the login ran out: no answer came from the "
                                  "browser within 300 seconds"));
}

TEST_F(FacebookLoginInBrowser, ANewLoginCancelsThePendingOneAndABrowserFailureIsReported) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  // Only one login can be pending for a manager, so the second ends the first, which reports
  // cancelled at once.
  manager->loginWithPermissions(PermissionList{"email"}, false);
  EXPECT_EQ(delivered(), facebook("didFailWithError", "cancelled"));
  // Hand-overs are settled in the order the addresses were opened. This one belongs to the
  // cancelled login and is ignored; the next is for the live one, and its text is the reason for
  // the failure.
  fake.browser.handOver();
  fake.browser.handOver("xdg-open exited with status 3");
  EXPECT_EQ(delivered(), facebook("didFailWithError", "xdg-open exited with status 3"));
}

// A change of application id drops the login silently, unlike a new login, which reports the old
// one as cancelled. The hand-over and time limit that follow have nothing left to report to.
TEST_F(FacebookLoginInBrowser, ANewClientEndsThePendingLoginWithoutAWord) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  manager->setAppId("other");
  EXPECT_EQ(BrowserFlows::shared().pendingCount(), 0u);
  fake.browser.handOver();
  timeOut();
}

TEST_F(FacebookLoginInBrowser, ALateAnswerAfterTheTimeLimitIsTheListenersAndChangesNothing) {
  manager->loginWithPermissions(PermissionList{"email"}, false);
  const std::string state = lastState();
  fake.browser.handOver();
  timeOut();
  EXPECT_EQ(delivered(), facebook("didFailWithError",
                                  "the time for the login ran out: no answer came from the "
                                  "browser within 300 seconds"));
  // An address that ended unanswered is kept for 120 seconds, so at 119 the listener is still
  // there to reply.
  fake.mainQueue.advance(119s);
  fake.mainQueue.drain();
  // The state is right but late, so the browser is told 410 and not the 403 for a wrong state. The
  // token it brings is not taken.
  EXPECT_EQ(answer("/facebook/login", "", "access_token=Late&expires_in=60&state=" + state), 410);
  EXPECT_EQ(manager->getAccessToken(), std::nullopt);
  EXPECT_TRUE(fake.credentials.items.empty());
}

TEST_F(BrowserAgent, AutomaticallyTheBrowserStandsInForAWindowThatCannotBeMade) {
  // Without the setting the choice is automatic: a window is tried first, and the browser is used
  // when none can be made.
  fake.environment.values.erase("PARLEVO_LOGIN_AGENT");
  fake.windows.failure = "web windows unavailable: no display";
  auto manager = FacebookManager::create();
  manager->setAppId("app");
  // Preparing a window ahead of time happens in this mode, while the login test with the browser
  // chosen expects none.
  EXPECT_EQ(fake.windows.prewarms, 1);
  manager->loginWithPermissions(PermissionList{"email"}, false);
  TwitterManager::sharedManager().loginWithRequestToken("REQ");
  // Both flows did ask for a window before turning to the browser. The names are cleared next
  // because TearDown expects an empty list.
  EXPECT_EQ(fake.windows.names.size(), 2u);
  fake.windows.names.clear();
  EXPECT_EQ(fake.browser.urls.size(), 2u);
  EXPECT_EQ(BrowserFlows::shared().pendingCount(), 2u);
  timeOut();
  fake.mainQueue.drain();
  // Each flow reports its own end when the time runs out, so the Facebook and Twitter logins do
  // not replace one another.
  EXPECT_EQ(fake.takeMessages().size(), 2u);
}

class TwitterLoginInBrowser : public BrowserAgent {
 protected:
  // Each test in this group starts with this login pending. The plus sign in the token shows where
  // it is escaped and where it is not.
  TwitterLoginInBrowser() { TwitterManager::sharedManager().loginWithRequestToken("REQ+1"); }
  static RecordedMessages twitter(const char* method, const std::string& param = "") {
    return {{"TwitterMac", method, param, {}}};
  }
};

TEST_F(TwitterLoginInBrowser, TheApprovalAtTheCallbackIsReportedWithTheWholeAddress) {
  // The token goes into the page address as given, without escaping.
  EXPECT_EQ(lastPage(), "https://127.0.0.1:9/oauth/authorize?oauth_token=REQ+1");
  // The request token does the work of a state here: an answer that names another token is
  // refused, and the login stays pending.
  EXPECT_EQ(answer("/twitter/callback", "oauth_token=OTHER&oauth_verifier=V"), 403);
  // The answer is decoded before the comparison, so REQ%2B1 matches REQ+1.
  EXPECT_EQ(answer("/twitter/callback", "oauth_token=REQ%2B1&oauth_verifier=V"), 200);
  // The reported address is put together from the listener, the path and the query as it arrived,
  // still escaped.
  EXPECT_EQ(delivered(), twitter("loginFinished", std::string(kListener) +
                                                      "/twitter/callback?oauth_token=REQ%2B1"
                                                      "&oauth_verifier=V"));
  // The log line stops before the query, so the token and verifier are not written to it.
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{"login completed with url: " + std::string(kListener) +
                                     "/twitter/callback"});
}

TEST_F(TwitterLoginInBrowser, ARefusalIsLoginFailedAndTheEndsReportAsTheWindowWould) {
  // A refusal must name the right token too, or a foreign request could end the login.
  EXPECT_EQ(answer("/twitter/callback", "denied=OTHER"), 403);
  EXPECT_EQ(answer("/twitter/callback", "denied=REQ%2B1"), 200);
  EXPECT_EQ(delivered(), twitter("loginFailed"));
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"login failed"});

  TwitterManager::sharedManager().loginWithRequestToken("T2");
  timeOut();
  // Running out of time counts as a cancel, just as closing the window does.
  EXPECT_EQ(delivered(), twitter("loginCanceled"));
  TwitterManager::sharedManager().loginWithRequestToken("T3");
  TwitterManager::sharedManager().loginWithRequestToken("T4");
  // T4 replaces T3, so this single cancel belongs to T3.
  EXPECT_EQ(delivered(), twitter("loginCanceled"));
  // Four addresses have been opened by now, for REQ+1, T2, T3 and T4. The first three logins are
  // over, so their hand-overs stay silent, and the fourth brings the failure of T4.
  fake.browser.handOver();
  fake.browser.handOver();
  fake.browser.handOver();
  fake.browser.handOver("no browser could be opened: none");
  EXPECT_EQ(delivered(), twitter("loginFailed", "no browser could be opened: none"));
}

class DialogInBrowser : public BrowserAgent {
 protected:
  DialogInBrowser() { manager->setAppId("app"); }
  void show(const char* redirect) {
    // The access token is passed in on purpose, so that the tests can show it does not reach the
    // page.
    manager->showDialog("feed", nlohmann::json{{"access_token", "T"}}, redirect);
  }
  // Here the state is nested: it belongs to the redirect address, which is itself an escaped value
  // in the page's query. The fields are decoded first and the state is then read from the
  // redirect, after a check that it leads to the listener.
  std::string redirectState() {
    const std::string page = lastPage();
    FormFields fields = formFields(page.substr(page.find('?') + 1));
    std::string redirect = onlyField(fields, "redirect_uri").value_or("");
    EXPECT_EQ(redirect.substr(0, redirect.find('?')), std::string(kListener) + "/facebook/dialog");
    return redirect.substr(redirect.find("state=") + 6);
  }
  static RecordedMessages facebook(const char* method, const std::string& param) {
    return {{"FacebookMac", method, param, {}}};
  }
  std::shared_ptr<FacebookManager> manager = FacebookManager::create();
};

// The game must see its own redirect address, as if the browser had gone there. The state is
// removed, and the rest of the query is joined with ? or, if the address already has a query, with
// &: done?x=1 and error_code=4201 become done?x=1&error_code=4201. A fragment follows after #.
TEST_F(DialogInBrowser, TheAnswerIsReportedOnTheGamesOwnRedirectAddress) {
  struct Case {
    const char* redirect;
    std::string query;
    std::string fragment;
    std::string reported;
  };
  const Case cases[] = {
      {"fbconnect://success", "post_id=123_456", "", "fbconnect://success?post_id=123_456"},
      {"https://game.example/done?x=1", "error_code=4201", "",
       "https://game.example/done?x=1&error_code=4201"},
      {"https://game.example/done", "", "_=_", "https://game.example/done#_=_"},
  };
  for (const auto& c : cases) {
    show(c.redirect);
    std::string state = redirectState();
    // In the last case the query is only the state and a trailing &, which must add nothing to the
    // reported address.
    EXPECT_EQ(answer("/facebook/dialog", "state=" + state + "&" + c.query, c.fragment), 200);
    EXPECT_EQ(delivered(), facebook("dialogFinishedWithUrl", c.reported)) << c.redirect;
    fake.browser.handOver();
  }
  // All three dialogs were answered, so their time limits must pass without a message.
  timeOut();
}

TEST_F(DialogInBrowser, ThePageCarriesNoTokenTheBrowsersSessionStandsForTheUser) {
  show("fbconnect://success");
  EXPECT_EQ(lastPage(),
            "https://127.0.0.1:9/dialog/feed?display=iframe&app_id=app&sdk=2"
            "&redirect_uri=http://127.0.0.1:29517/facebook/dialog%3Fstate%3D" +
                redirectState());
  // The app_id given by the caller is replaced by the manager's own, and the access token is
  // dropped.
  manager->showDialog("apprequests",
                      nlohmann::json{{"message", "hi"}, {"access_token", "T"}, {"app_id", "x"}},
                      "fbconnect://success");
  EXPECT_EQ(lastPage().find("access_token"), std::string::npos);
  EXPECT_NE(
      lastPage().find("/apprequests?app_id=app&message=hi&display=iframe&sdk=2&redirect_uri="),
      std::string::npos);
  fake.browser.handOver();
  fake.browser.handOver();
  timeOut();
  // Unlike logins, dialogs do not cancel one another: both were pending, and each reports its own
  // end.
  EXPECT_EQ(delivered(), (RecordedMessages{{"FacebookMac", "dialogFailed", "canceled", {}},
                                           {"FacebookMac", "dialogFailed", "canceled", {}}}));
}

TEST_F(DialogInBrowser, WithoutAnAnswerItFailsAsAClosedWindowWould) {
  show("");
  fake.browser.handOver();
  // A refused answer does not end the dialog, which goes on until the time limit.
  EXPECT_EQ(answer("/facebook/dialog", "state=" + redirectState() + "&post_id=1"), 403);
  timeOut();
  // Spelled with one l here, while a replaced login says cancelled; the game receives these words
  // exactly.
  EXPECT_EQ(delivered(), facebook("dialogFailed", "canceled"));
  show("fbconnect://success");
  fake.browser.handOver("xdg-open exited with status 2");
  EXPECT_EQ(delivered(), facebook("dialogFailed", "xdg-open exited with status 2"));
}

TEST_F(BrowserAgent, TheTweetIntentEndsWhenTheBrowserHasTakenIt) {
  TwitterManager::sharedManager().showTwitterWebIntent("hi there", std::nullopt);
  TwitterManager::sharedManager().showTwitterWebIntent("again", std::nullopt);
  // The intent page is handed to the browser directly, not by way of a one-time address, so it can
  // be compared without following it.
  EXPECT_EQ(fake.browser.urls,
            (std::vector<std::string>{"https://127.0.0.1:9/intent/tweet?text=hi%20there",
                                      "https://127.0.0.1:9/intent/tweet?text=again"}));
  // Nothing is expected back from the tweet page, so no listener is started.
  EXPECT_FALSE(fake.loopback.listening());
  // The hand-over is the only outcome an intent can have here: success counts as finished, and a
  // failure as cancelled with the reason. The two intents are settled in the order they were
  // opened, without the second ending the first.
  fake.browser.handOver();
  fake.browser.handOver("xdg-open exited with status 1");
  EXPECT_EQ(
      delivered(),
      (RecordedMessages{{"TwitterMac", "webIntentFinished", "", {}},
                        {"TwitterMac", "webIntentCanceled", "xdg-open exited with status 1", {}}}));
}

}  // namespace
}  // namespace parlevo
