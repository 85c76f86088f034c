/*
 * These tests follow a dialog window from opening to its single report and check what is still
 * alive afterwards. A fake window is driven by hand through commits, finished pages, failures and
 * closing, and the messages to the game are then read with delivered(). A dialog ends when a
 * finished page begins with the redirect, when loading fails before a page was shown, or when the
 * window is closed. Controllers and windows are watched through weak pointers, since a report must
 * release both, but not before the turn that made it is over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parlevo/parlevo.h"
#include "web/open_windows.h"
#include "window_flow_fixture.h"

namespace parlevo {
namespace {

using testing::FakeBrowserWindow;
using testing::RecordedMessages;

constexpr const char* kRedirect = "https://127.0.0.2:9/done";
constexpr const char* kPage = "https://127.0.0.1:9/dialog/feed?access_token=T";

class DialogWindow : public testing::WindowFlowTest {
 protected:
  DialogWindow() : WindowFlowTest({"FacebookMac", "dialogFailed", "canceled", {}}) {}

  void SetUp() override {
    _facebookInit("APP1");
    fake.log.take();
  }

  // The returned pointer keeps the fake window alive for the caller, so a test that checks the
  // window's release has to drop it first.
  std::shared_ptr<FakeBrowserWindow> open(const char* redirect = kRedirect) {
    _facebookShowDialog("feed", redirect, "{\"access_token\":\"T\"}");
    return fake.windows.last();
  }
};

TEST_F(DialogWindow, OpensAHiddenFloatingWindowShownAtEachCommit) {
  auto window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(fake.windows.names, std::vector<std::string>{"FacebookBrowser"});
  EXPECT_EQ(window->title, "Facebook");
  EXPECT_TRUE(window->floating);
  EXPECT_FALSE(window->delegate.expired());
  EXPECT_EQ(window->width, 650);
  EXPECT_EQ(window->height, 550);
  EXPECT_FALSE(window->visible);
  window->commit(kPage);
  EXPECT_TRUE(window->visible);
  // Hidden by hand to prove that the second commit shows the window again, which makes two shows
  // in all.
  window->hide();
  window->commit("https://127.0.0.1:9/dialog/feed/iframe");
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->shows, 2);
  closeAndExpectCancel(*window);
}

TEST_F(DialogWindow, AFinishedPageBeginningWithTheRedirectEndsTheDialog) {
  struct Case {
    const char* redirect;
    std::string address;
    bool finished;
  };
  const std::string redirect = kRedirect;
  // The comparison is a plain, case-sensitive prefix test on the whole address. Text running
  // straight on after the redirect still matches, while a redirect further inside the address, as
  // in a redirect_uri entry, does not. An empty redirect matches nothing, not even an empty
  // address, so such a dialog ends only by closing or failing. The last redirect is a prefix of
  // the dialog page itself, so the first page already ends it.
  const Case cases[] = {
      {kRedirect, redirect + "?post_id=123_456", true},
      {kRedirect, redirect, true},
      {kRedirect, redirect + "more#frag", true},
      {kRedirect, "HTTPS://127.0.0.2:9/done", false},
      {kRedirect, "http://127.0.0.2:9/done", false},
      {kRedirect, std::string(kPage) + "&redirect_uri=" + redirect, false},
      {"", std::string(kPage), false},
      {"", "", false},
      {"https://127.0.0.1:9/dialog/", std::string(kPage), true},
  };
  for (const auto& c : cases) {
    auto window = open(c.redirect);
    std::weak_ptr<BrowserWindowOwner> controller = window->owner;
    window->reach(c.address);
    if (!c.finished) {
      EXPECT_TRUE(delivered().empty()) << c.address;
      EXPECT_TRUE(window->visible);
      closeAndExpectCancel(*window);
      continue;
    }
    EXPECT_EQ(delivered(),
              (RecordedMessages{{"FacebookMac", "dialogFinishedWithUrl", c.address, {}}}))
        << c.address;
    EXPECT_FALSE(window->visible);
    // Finishing hides the window without closing it, so no cancel follows the result.
    EXPECT_FALSE(window->closed);
    EXPECT_TRUE(controller.expired());
  }
}

TEST_F(DialogWindow, AReportLetsControllerAndWindowGoAfterTheCallback) {
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  // Weak, so that once the test's own pointer is reset below, expiry proves that nobody else holds
  // the window.
  std::weak_ptr<FakeBrowserWindow> weakWindow = window;
  window->commit(kPage);
  window->finish();
  window->reach(std::string(kRedirect) + "?post_id=1");
  EXPECT_FALSE(controller.expired()) << "still inside the turn that reported";
  // A sub-frame finishing in the same turn does not report again.
  window->finish();
  // Closing after the report must not add a cancel: the list below holds the finished address
  // alone.
  window->close();
  window.reset();
  EXPECT_EQ(
      delivered(),
      (RecordedMessages{
          {"FacebookMac", "dialogFinishedWithUrl", std::string(kRedirect) + "?post_id=1", {}}}));
  EXPECT_TRUE(controller.expired());
  EXPECT_TRUE(weakWindow.expired());
}

TEST_F(DialogWindow, AReleasedWindowsHandlesReachNobody) {
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  window->reach(kPage);
  closeAndExpectCancel(*window);
  ASSERT_TRUE(controller.expired());
  EXPECT_TRUE(window->owner.expired());
  EXPECT_TRUE(window->delegate.expired());
  // This address would have finished the dialog while it was open. With the owner and delegate
  // gone, neither it nor the failure and the close after it produce a message.
  window->reach(kRedirect);
  window->fail("late");
  window->close();
  EXPECT_TRUE(delivered().empty());
}

TEST_F(DialogWindow, TwentyDialogsOpenedAndClosedLeaveNothingAlive) {
  std::vector<std::weak_ptr<BrowserWindowOwner>> controllers;
  for (int i = 0; i < 20; ++i) {
    // The test's pointer ends with each round, so the lock() calls further down succeed only
    // because open dialogs are kept alive elsewhere.
    auto window = open();
    controllers.push_back(window->owner);
    window->reach(kPage);
  }
  EXPECT_EQ(OpenWindows::shared().count(), 20u);
  // Closing queues the release instead of doing it on the spot, so the expiry checks have to come
  // after delivered().
  for (const auto& weak : fake.windows.windows) weak.lock()->close();
  RecordedMessages expected(20, {"FacebookMac", "dialogFailed", "canceled", {}});
  EXPECT_EQ(delivered(), expected);
  for (const auto& weak : controllers) EXPECT_TRUE(weak.expired());
  for (const auto& weak : fake.windows.windows) EXPECT_TRUE(weak.expired());
}

TEST_F(DialogWindow, TwoDialogsReportEachOnItsOwn) {
  auto first = open();
  auto second = open("https://127.0.0.3:9/other");
  first->reach(kPage);
  second->reach(kPage);
  // Ends the second dialog by its own redirect while the first stays open. Messages come in the
  // order the dialogs end, not the order they were opened.
  second->reach("https://127.0.0.3:9/other?ok=1");
  first->close();
  EXPECT_EQ(delivered(),
            (RecordedMessages{
                {"FacebookMac", "dialogFinishedWithUrl", "https://127.0.0.3:9/other?ok=1", {}},
                {"FacebookMac", "dialogFailed", "canceled", {}}}));
}

// Where the agent is the window only, as a missing window would otherwise send the
// dialog to the browser.
class DialogWindowOnly : public DialogWindow {
 protected:
  // The constructor runs before SetUp, so the setting is in place before init and before any
  // dialog opens.
  DialogWindowOnly() { fake.environment.values["PARLEVO_LOGIN_AGENT"] = "window"; }
};

TEST_F(DialogWindowOnly, LoadFailuresAndMissingWindowsFailTheDialogWithTheReason) {
  auto window = open();
  std::weak_ptr<BrowserWindowOwner> controller = window->owner;
  // No page has been shown yet, so the failure ends the dialog and its text becomes the reason.
  // The second failure adds no message.
  window->fail("Could not connect to 127.0.0.1: Connection refused");
  window->fail("again");
  EXPECT_EQ(delivered(), (RecordedMessages{{"FacebookMac",
                                            "dialogFailed",
                                            "Could not connect to 127.0.0.1: Connection refused",
                                            {}}}));
  EXPECT_TRUE(controller.expired());

  auto shown = open();
  shown->reach(kPage);
  // After a page has been shown, a failed load is not reported: the window stays up, and closing
  // it gives the usual cancel.
  shown->fail("Load cancelled");
  EXPECT_TRUE(delivered().empty());
  EXPECT_TRUE(shown->visible);
  closeAndExpectCancel(*shown);

  // Now the window cannot be made at all. The reason still reaches the game as a failed dialog,
  // and no entry may remain among the open windows.
  fake.windows.failure = "cannot open display";
  _facebookShowDialog("feed", kRedirect, "{\"access_token\":\"T\"}");
  EXPECT_EQ(OpenWindows::shared().count(), 0u);
  EXPECT_EQ(delivered(),
            (RecordedMessages{{"FacebookMac", "dialogFailed", "cannot open display", {}}}));
}

}  // namespace
}  // namespace parlevo
