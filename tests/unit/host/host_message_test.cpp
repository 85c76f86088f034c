/*
 * Checks the two ways a message reaches the host: queueHostMessage, which puts it on the main
 * queue even when called on the main thread, and UnitySendMessage, which delivers at once there
 * and goes through the queue from a background thread. The fake holds queued work until
 * runPending, so the tests can look before and after. TearDown then requires an empty queue and an
 * empty log, so a test that provokes a log line has to take it itself.
 */
#include "host/host_message.h"

#include <gtest/gtest.h>

#include <thread>

#include "fake_platform.h"
#include "parlevo/parlevo.h"

namespace parlevo {
namespace {

class HostMessages : public ::testing::Test {
 protected:
  testing::FakePlatform fake;
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
  }
};

TEST_F(HostMessages, QueuedMessageArrivesOnlyAfterTheCallInOrder) {
  queueHostMessage("FacebookMac", "didReceiveAccessToken", "tok");
  queueHostMessage("FacebookMac", "didFailWithError", "cancelled");
  queueHostMessage("TwitterMac", "postImageSucceeded", std::nullopt);
  EXPECT_TRUE(fake.takeMessages().empty());
  EXPECT_EQ(fake.mainQueue.runPending(), 3u);
  auto messages = fake.takeMessages();
  EXPECT_EQ(messages,
            (testing::RecordedMessages{{"FacebookMac", "didReceiveAccessToken", "tok", {}},
                                       {"FacebookMac", "didFailWithError", "cancelled", {}},
                                       {"TwitterMac", "postImageSucceeded", std::nullopt, {}}}));
  // The expected records carry an empty thread id, so the thread needs its own check: delivery ran
  // inside runPending, on the thread of the test.
  for (const auto& m : messages) EXPECT_EQ(m.thread, std::this_thread::get_id());
}

TEST_F(HostMessages, QueuedFromOtherThreadsArriveOnTheMainThread) {
  // Joined before runPending, so the message is surely queued by then.
  std::thread([] { queueHostMessage("SharingMac", "requestSucceeded", "body"); }).join();
  fake.mainQueue.runPending();
  auto messages = fake.takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
}

TEST_F(HostMessages, DirectSendOnTheMainThreadDeliversAtOnce) {
  ::UnitySendMessage("SharingMac", "didShareItems", "");
  EXPECT_EQ(fake.takeMessages(),
            (testing::RecordedMessages{{"SharingMac", "didShareItems", "", {}}}));
}

TEST_F(HostMessages, DirectSendFromABackgroundThreadHopsOnceWithItsOwnCopies) {
  std::thread([] {
    std::string method = "didFailToShareItems";
    ::UnitySendMessage("SharingMac", method.c_str(), nullptr);
    method.assign("overwritten!!!!!!!!!!");  // the queued copy must not see this
  }).join();
  EXPECT_EQ(fake.log.take(),
            std::vector<std::string>{"UnitySendMessage called on background thread. reverting to "
                                     "main thread"});
  EXPECT_TRUE(fake.takeMessages().empty());
  fake.mainQueue.runPending();
  auto messages = fake.takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // The null argument arrives as nullopt and not as an empty text, which didShareItems above
  // receives as "".
  EXPECT_EQ(messages[0],
            (testing::RecordedMessage{"SharingMac", "didFailToShareItems", std::nullopt, {}}));
  EXPECT_EQ(messages[0].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace parlevo
