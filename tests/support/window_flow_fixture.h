#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "fake_platform.h"
#include "web/open_windows.h"

namespace parlevo::testing {

// A web window flow (dialog, Twitter login, tweet intent) driven through the exported
// functions against the fakes. Each test ends with every flow reported and its window
// let go: the main queue drained, no message, log line or kept window left.
class WindowFlowTest : public ::testing::Test {
 protected:
  // `canceled` is what the flow reports when the user closes its window.
  explicit WindowFlowTest(RecordedMessage canceled) : canceled_(std::move(canceled)) {}

  void TearDown() override {
    fake.mainQueue.drain();
    EXPECT_TRUE(fake.takeMessages().empty());
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_EQ(OpenWindows::shared().count(), 0u);
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
  }

  // What the tasks queued so far delivered.
  RecordedMessages delivered() {
    fake.mainQueue.runPending();
    return fake.takeMessages();
  }

  // The user closes the window: the flow reports the cancel and nothing else.
  void closeAndExpectCancel(FakeBrowserWindow& window) {
    window.close();
    EXPECT_EQ(delivered(), RecordedMessages{canceled_});
  }

  FakePlatform fake;

 private:
  RecordedMessage canceled_;
};

}  // namespace parlevo::testing
