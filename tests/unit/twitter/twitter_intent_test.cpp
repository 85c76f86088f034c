/*
 * Drives the tweet window from the exported call to the message the game hears, with a fake window
 * in place of a real one. A test opens a window, then plays the browser by committing, reaching or
 * failing pages, or plays the user by closing it. The outcome is queued, and delivered() brings it
 * out. The first outcome is the one that counts: afterwards the controller is released, and later
 * events on the window reach nobody.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parlevo/parlevo.h"
#include "window_flow_fixture.h"

namespace parlevo {
namespace {

using testing::FakeBrowserWindow;
using testing::RecordedMessages;

// Ends with the question mark, so an intent without parameters loads exactly this address.
constexpr const char* kIntent = "https://127.0.0.1:9/intent/tweet?";
constexpr const char* kComplete = "https://127.0.0.1:9/intent/tweet/complete";

class TwitterIntent : public testing::WindowFlowTest {
 protected:
  // The fixture gets the message that closing an unfinished window must produce.
  TwitterIntent() : WindowFlowTest({"TwitterMac", "webIntentCanceled", "", {}}) {}

  // The window exists as soon as the call returns, so the last one the fake made belongs to this
  // call.
  std::shared_ptr<FakeBrowserWindow> open(const char* text = "hi", const char* url = nullptr) {
    _twitterShowWebIntent(text, url);
    return fake.windows.last();
  }
};

TEST_F(TwitterIntent, BuildsTheQueryWithValueEscaping) {
  struct Case {
    const char* text;
    const char* url;
    std::string query;
  };
  // A null or empty argument leaves its parameter out altogether, and the & appears only when both
  // are present. Slashes and colons stay readable in the url value, while its ? and = are escaped
  // so they cannot be taken for the intent's own query.
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"hello", nullptr, "text=hello"},
      {"hello", "", "text=hello"},
      {nullptr, "https://e.test/a?b=c", "url=https://e.test/a%3Fb%3Dc"},
      {"hi there", "http://e.test/", "text=hi%20there&url=http://e.test/"},
      {"Tom & Jerry", nullptr, "text=Tom%20%26%20Jerry"},
      {"C++", nullptr, "text=C%2B%2B"},
      {"#tag a=b?", nullptr, "text=%23tag%20a%3Db%3F"},
      {"caf\xC3\xA9 \xE2\x98\x95", nullptr, "text=caf%C3%A9%20%E2%98%95"},
  };
  for (const auto& c : cases) {
    auto window = open(c.text, c.url);
    ASSERT_NE(window, nullptr);
    // Comparing the whole list also proves that the page is loaded only once.
    EXPECT_EQ(window->loads, std::vector<std::string>{kIntent + c.query});
    closeAndExpectCancel(*window);
  }
}

TEST_F(TwitterIntent, OpensAHiddenFloatingWindowShownAtEachCommit) {
  auto window = open();
  EXPECT_EQ(fake.windows.names, std::vector<std::string>{"FacebookBrowser"});
  EXPECT_EQ(window->title, "Twitter");
  EXPECT_TRUE(window->floating);
  // The window's delegate is held weakly, so this shows that something else keeps the controller
  // alive after the call has returned.
  EXPECT_FALSE(window->delegate.expired());
  EXPECT_EQ(window->width, 550);
  EXPECT_EQ(window->height, 420);
  EXPECT_FALSE(window->visible);
  window->commit(std::string(kIntent) + "text=hi");
  EXPECT_TRUE(window->visible);
  window->commit("https://127.0.0.1:9/intent/tweet/sub");
  // The second commit counts as another show although the window is already visible.
  EXPECT_EQ(window->shows, 2);
  closeAndExpectCancel(*window);
}

TEST_F(TwitterIntent, CompletionIsALiteralPrefixOfTheFinishedAddress) {
  struct Case {
    std::string address;
    bool finished;
  };
  const std::string complete = kComplete;
  const Case cases[] = {
      {complete, true},
      {complete + "?latest_status_id=1", true},
      {complete + "/more", true},
      {"http://127.0.0.1:9/intent/tweet/complete", false},
      {"https://127.0.0.2:9/intent/tweet/complete", false},
      {std::string(kIntent) + "text=hi", false},
      {"https://127.0.0.1:9/intent/tweet", false},
      {"https://127.0.0.1:9/INTENT/tweet/complete", false},
  };
  for (const auto& c : cases) {
    auto window = open();
    // Held weakly so that the test itself does not keep the controller alive and spoil the check
    // for its release.
    std::weak_ptr<BrowserWindowOwner> controller = window->owner;
    window->reach(c.address);
    if (c.finished) {
      EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "webIntentFinished", "", {}}}))
          << c.address;
      EXPECT_FALSE(window->visible);
      // A finished window is hidden, not closed, so no close event follows that could be taken for
      // a cancel.
      EXPECT_FALSE(window->closed);
      EXPECT_TRUE(controller.expired());
    } else {
      EXPECT_TRUE(delivered().empty()) << c.address;
      EXPECT_TRUE(window->visible);
      closeAndExpectCancel(*window);
    }
  }
}

TEST_F(TwitterIntent, ReportsOnceThenNothingReachesTheReleasedController) {
  auto window = open();
  std::weak_ptr<FakeBrowserWindow> weakWindow = window;
  window->reach(kComplete);
  window->reach(kComplete);
  // Three events arrive before the queue runs, and only the first is reported; the close does not
  // add a cancel.
  window->close();
  EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "webIntentFinished", "", {}}}));
  window->reach(kComplete);
  window->close();
  EXPECT_TRUE(delivered().empty());
  window.reset();
  // Once the test lets go nobody holds the window, so the controller and the window do not keep
  // each other alive.
  EXPECT_TRUE(weakWindow.expired());
}

TEST_F(TwitterIntent, TwoWindowsReportEachOnItsOwn) {
  auto first = open("one");
  auto second = open("two");
  first->reach(kComplete);
  second->close();
  EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "webIntentFinished", "", {}},
                                           {"TwitterMac", "webIntentCanceled", "", {}}}));
}

TEST_F(TwitterIntent, LoadFailuresAndMissingWindowsCancelWithTheReason) {
  fake.environment.values["PARLEVO_LOGIN_AGENT"] = "window";
  auto window = open();
  window->fail("Could not resolve host");
  // The first failure has already ended the intent, so this one must not produce a second message.
  window->fail("again");
  EXPECT_EQ(delivered(),
            (RecordedMessages{{"TwitterMac", "webIntentCanceled", "Could not resolve host", {}}}));

  auto shown = open();
  shown->reach(std::string(kIntent) + "text=hi");
  // Once a page has been shown, a failed load is no longer an outcome: the window stays and the
  // user's close decides.
  shown->fail("Load cancelled");
  EXPECT_TRUE(delivered().empty());
  closeAndExpectCancel(*shown);

  fake.windows.failure = "no display";
  _twitterShowWebIntent("hi", nullptr);
  EXPECT_EQ(delivered(), (RecordedMessages{{"TwitterMac", "webIntentCanceled", "no display", {}}}));
}

}  // namespace
}  // namespace parlevo
