/*
 * Drives the Twitter login window from the exported call to the message the game hears, using a
 * fake window that the tests steer. Each page the window reaches is judged by its address alone:
 * it is either passed over or ends the login as finished or failed. Closing the window first
 * cancels the login. The result is sent through the main queue, and the controller is released
 * there too, so tests look at its lifetime both before and after delivered().
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "named_cases.h"
#include "parlevo/parlevo.h"
#include "web/open_windows.h"
#include "window_flow_fixture.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using testing::FakeBrowserWindow;
using testing::RecordedMessages;

// The fake hosts are all "127.0.0.1:9"; Twitter's callback lives elsewhere.
constexpr const char* kAuthorize = "https://127.0.0.1:9/oauth/authorize?oauth_token=";
constexpr const char* kCallback = "https://127.0.0.2:9/twitter/callback";

class TwitterLogin : public testing::WindowFlowTest {
 protected:
  // The fixture gets the message that closing a window without a result must produce.
  TwitterLogin() : WindowFlowTest({"TwitterMac", "loginCanceled", "", {}}) {}

  std::shared_ptr<FakeBrowserWindow> open(const char* token = "REQ") {
    _twitterLogin(token);
    return fake.windows.last();
  }
};

TEST_F(TwitterLogin, OpensAHiddenFloatingWindowOnTheAuthorizePage) {
  struct Case {
    const char* token;
    std::string address;
  };
  // The token is appended as it stands: a null one adds nothing, and an ampersand, equals sign or
  // space is not escaped.
  const Case cases[] = {
      {nullptr, std::string(kAuthorize)},
      {"", std::string(kAuthorize)},
      {"abc123", std::string(kAuthorize) + "abc123"},
      {"a&b=c d", std::string(kAuthorize) + "a&b=c d"},
  };
  for (const auto& c : cases) {
    auto window = open(c.token);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(fake.windows.names.back(), "FacebookBrowser");
    EXPECT_EQ(window->loads, std::vector<std::string>{c.address});
    EXPECT_EQ(window->title, "Twitter");
    EXPECT_TRUE(window->floating);
    EXPECT_FALSE(window->delegate.expired());
    EXPECT_EQ(window->width, 650);
    EXPECT_EQ(window->height, 450);
    EXPECT_FALSE(window->visible);
    // Ends this login before the next row, so each row starts without a pending window or message.
    closeAndExpectCancel(*window);
  }
}

TEST_F(TwitterLogin, EveryCommitBringsTheWindowToTheFront) {
  auto window = open();
  window->commit(std::string(kAuthorize) + "REQ");
  EXPECT_TRUE(window->visible);
  // Hiding the window first proves that the second commit shows it again; otherwise it would
  // simply have stayed visible.
  window->hide();
  window->commit("https://127.0.0.1:9/oauth/authorize/step2");
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->shows, 2);
  window->close();
  // The cancel caused by the close is not the subject here, so it is delivered and thrown away.
  fake.mainQueue.drain();
  fake.takeMessages();
}

struct FinishCase {
  const char* name;
  std::string address;
  std::optional<std::string> method;  // absent: nothing is sent
  std::vector<std::string> log;
};

class TwitterLoginTest : public TwitterLogin, public ::testing::WithParamInterface<FinishCase> {};

// An address that decides nothing has to leave the window open and still able to cancel. One that
// decides has to hide the window, report once and release the controller.
TEST_P(TwitterLoginTest, FinishedPageDecidesInOrder) {
  const auto& c = GetParam();
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  window->reach(c.address);
  // The log is read before the queue runs, so the line is written while the page is being handled,
  // ahead of the message.
  EXPECT_EQ(fake.log.take(), c.log);
  auto messages = delivered();
  if (!c.method) {
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window->visible);
    closeAndExpectCancel(*window);
    return;
  }
  // Only a finished login passes the address on, in full; a refusal sends an empty parameter.
  std::string param = *c.method == "loginFinished" ? c.address : "";
  EXPECT_EQ(messages, (RecordedMessages{{"TwitterMac", *c.method, param, {}}}));
  EXPECT_FALSE(window->visible);
  EXPECT_FALSE(window->closed);
  // Reported once, then let go.
  EXPECT_TRUE(controller.expired());
  // The test gives up its own reference next, and the window must then go, which shows that no
  // other owner is left.
  std::weak_ptr<FakeBrowserWindow> weakWindow = window;
  window.reset();
  EXPECT_TRUE(weakWindow.expired());
}

const std::string kOnHost = std::string(kAuthorize);
// A std::string, so the cases can append to it with +.
const std::string kCb = kCallback;

// The order of the checks matters. The API host anywhere in the address, even inside the query,
// means the login is still under way, so a token there is ignored. Next, denied wins over
// oauth_token when both are present. Then oauth_token finishes the login, even in the path or
// fragment. The log line is cut at the first ? or #, whichever comes first: the callback followed
// by #x?oauth_token=T is logged as the bare callback, while the message keeps the whole address.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwitterLoginTest,
    ::testing::Values(
        FinishCase{"on_api_host_with_token", kOnHost + "REQ", std::nullopt, {}},
        FinishCase{"on_api_host_with_denied", "https://127.0.0.1:9/x?denied=REQ", std::nullopt, {}},
        FinishCase{"host_name_in_query_counts",
                   kCb + "?next=127.0.0.1:9&oauth_token=T&oauth_verifier=V",
                   std::nullopt,
                   {}},
        FinishCase{"denied", kCb + "?denied=REQ", "loginFailed", {"login failed"}},
        FinishCase{"denied_before_token",
                   kCb + "?oauth_token=T&denied=REQ",
                   "loginFailed",
                   {"login failed"}},
        FinishCase{"token_cut_at_query",
                   kCb + "?oauth_token=T&oauth_verifier=V#frag",
                   "loginFinished",
                   {"login completed with url: " + kCb}},
        FinishCase{"token_cut_at_fragment",
                   kCb + "#x?oauth_token=T",
                   "loginFinished",
                   {"login completed with url: " + kCb}},
        FinishCase{"token_no_query",
                   "https://127.0.0.2:9/done/oauth_token=T",
                   "loginFinished",
                   {"login completed with url: https://127.0.0.2:9/done/oauth_token=T"}},
        FinishCase{"token_line_escaped",
                   "https://127.0.0.2:9/a\nb/oauth_token=T",
                   "loginFinished",
                   {"login completed with url: https://127.0.0.2:9/a\\nb/oauth_token=T"}},
        FinishCase{"names_are_case_sensitive", kCb + "?OAUTH_TOKEN=T&Denied=x", std::nullopt, {}},
        FinishCase{"neither", kCb + "?other=1", std::nullopt, {}}),
    testing::caseName);

TEST_F(TwitterLogin, CloseBeforeAResultCancelsOnceAndLetsGo) {
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  // Reaching the authorize page shows the window but decides nothing, so the close that follows is
  // still a cancel.
  window->reach(kOnHost + "REQ");
  window->close();
  // Releasing at once would destroy the controller while its own close callback is still running;
  // the queue puts that off.
  EXPECT_FALSE(controller.expired()) << "released only after the callback has returned";
  EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "loginCanceled", "", {}}}));
  EXPECT_TRUE(controller.expired());
  // The released window's handles reach nobody.
  window->reach(kCb + "?oauth_token=T");
  window->close();
  EXPECT_TRUE(delivered().empty());
}

TEST_F(TwitterLogin, CallbacksAfterAResultReachNothing) {
  auto window = open();
  window->reach(kCb + "?oauth_token=T");
  // Same turn, before the release has run: a further redirect and the close are ignored.
  window->reach(kCb + "?denied=x");
  window->close();
  // One line only: the denied page that came second was not judged at all.
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"login completed with url: " + kCb});
  EXPECT_EQ(delivered(),
            (RecordedMessages{{"TwitterMac", "loginFinished", kCb + "?oauth_token=T", {}}}));
  // The second page did not bring the hidden window back.
  EXPECT_EQ(window->shows, 1);
}

TEST_F(TwitterLogin, TwoWindowsReportEachOnItsOwn) {
  auto first = open("ONE");
  auto second = open("TWO");
  ASSERT_NE(first, second);
  // The window opened last finishes first, so the messages must follow the events and not the
  // order of opening.
  second->reach(kCb + "?oauth_token=TWO");
  first->close();
  // The completion line is taken out here because this test is about the messages.
  fake.log.take();
  EXPECT_EQ(delivered(),
            (RecordedMessages{{"TwitterMac", "loginFinished", kCb + "?oauth_token=TWO", {}},
                              {"TwitterMac", "loginCanceled", "", {}}}));
}

// With no page shown the user has nothing to close, so the failure itself must end the login, and
// a second failure must add nothing.
TEST_F(TwitterLogin, AFailedLoadBeforeTheWindowShowsReportsOnce) {
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  window->fail("Could not connect: Connection refused");
  window->fail("again");
  EXPECT_EQ(delivered(),
            (RecordedMessages{
                {"TwitterMac", "loginFailed", "Could not connect: Connection refused", {}}}));
  EXPECT_TRUE(controller.expired());
}

// Here the window is already in front of the user, who may go on or close it. The failed load
// therefore sends nothing, and the later close reports the cancel.
TEST_F(TwitterLogin, AFailedLoadAfterTheWindowShowedLeavesItToTheUser) {
  auto window = open();
  window->reach(kOnHost + "REQ");
  window->fail("Load cancelled");
  EXPECT_TRUE(delivered().empty());
  EXPECT_TRUE(window->visible);
  closeAndExpectCancel(*window);
}

TEST_F(TwitterLogin, AWindowThatCannotBeMadeReportsTheReason) {
  // With this setting the desktop browser does not take over, so the reason goes to the game.
  fake.environment.values["PARLEVO_LOGIN_AGENT"] = "window";
  fake.windows.failure = "the window module could not be loaded";
  _twitterLogin("REQ");
  // The login that never got a window leaves no entry behind among the open ones.
  EXPECT_EQ(OpenWindows::shared().count(), 0u);
  EXPECT_EQ(delivered(),
            (RecordedMessages{
                {"TwitterMac", "loginFailed", "the window module could not be loaded", {}}}));
}

}  // namespace
}  // namespace parlevo
