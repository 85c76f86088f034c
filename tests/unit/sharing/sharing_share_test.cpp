/*
 * Calls the exported sharing functions against fake share services and checks what the services
 * are asked, what they are given and what the game hears back. The JSON list of items is converted
 * to ShareItems, the named service is looked up, and the share's delegate later reports the
 * outcome through the main queue. Teardown expects no leftover log lines or messages, so a test
 * that provokes any must take them.
 */
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "parlevo/parlevo.h"
#include "sharing/sharing_manager.h"

namespace parlevo {
namespace {

using Kind = ShareItem::Kind;
using testing::RecordedMessages;

constexpr const char* kDisabled = "Not running on OS X 10.8 or later os sharing disabled";
constexpr const char* kMail = "org.freedesktop.portal.Email";

class SharingShares : public ::testing::Test {
 protected:
  // One service that can share and one that can't, so that a 0 from a known service can be told
  // apart from an unknown name.
  void SetUp() override {
    fake.shares.services[kMail] = true;
    fake.shares.services["org.freedesktop.portal.OpenURI"] = false;
  }
  void TearDown() override {
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_TRUE(fake.takeMessages().empty());
  }
  testing::FakePlatform fake;
};

// Services that are present but unavailable and services that are missing altogether must behave
// alike.
TEST_F(SharingShares, WithoutShareServicesNothingCanBeShared) {
  for (bool present : {true, false}) {
    fake.shares.available = false;
    if (!present) fake.platform.shares = nullptr;
    EXPECT_EQ(_sharingCanShareItems(R"(["hi"])", kMail), 0);
    _sharingShareItems(R"(["hi"])", kMail);
    // One line from each of the two calls; the services themselves must never be queried.
    EXPECT_EQ(fake.log.take(), (std::vector<std::string>{kDisabled, kDisabled}));
  }
  EXPECT_TRUE(fake.shares.queried.empty());
  EXPECT_TRUE(fake.shares.shares.empty());
}

TEST_F(SharingShares, TheServiceAnswersForTheConvertedItems) {
  EXPECT_EQ(_sharingCanShareItems(R"(["https://example.org","hello"])", kMail), 1);
  EXPECT_EQ(_sharingCanShareItems(R"(["https://example.org"])", "org.freedesktop.portal.OpenURI"),
            0);
  ASSERT_EQ(fake.shares.queried.size(), 2u);
  EXPECT_EQ(fake.shares.queried[0].first, kMail);
  // Text that is a web address becomes a webAddress item, and other text stays text, in the order
  // of the list.
  EXPECT_EQ(
      fake.shares.queried[0].second,
      (std::vector<ShareItem>{{Kind::webAddress, "https://example.org"}, {Kind::text, "hello"}}));
}

// Covers an unregistered name, an empty one, a null pointer and one that is not valid UTF-8.
// Teardown also proves that these calls neither log nor send a message.
TEST_F(SharingShares, AnUnknownServiceNameCanShareNothingAndDoesNothing) {
  for (const char* name : {"com.example.nothing", "", static_cast<const char*>(nullptr),
                           "org.freedesktop.portal.Email\xC0"}) {
    EXPECT_EQ(_sharingCanShareItems(R"(["hi"])", name), 0);
    _sharingShareItems(R"(["hi"])", name);
  }
  EXPECT_TRUE(fake.shares.shares.empty());
}

TEST_F(SharingShares, NullOrBrokenItemsAreLoggedAndGiveAnEmptyList) {
  for (const char* items : {static_cast<const char*>(nullptr), "", "[broken"}) {
    _sharingShareItems(items, kMail);
    auto lines = fake.log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("failed to deserialize JSON: ")) << lines[0];
  }
  // Unreadable items don't cancel the share: the service is still called each time, with an empty
  // list.
  ASSERT_EQ(fake.shares.shares.size(), 3u);
  for (const auto& share : fake.shares.shares) EXPECT_TRUE(share.items.empty());
}

// Queued like every other message: a callback run by another call's bounded wait must
// not reach the game inside that call.
TEST_F(SharingShares, TheOutcomeIsQueuedLikeEveryOtherMessage) {
  _sharingShareItems(R"(["a","b"])", kMail);
  _sharingShareItems(R"(["c"])", kMail);
  ASSERT_EQ(fake.shares.shares.size(), 2u);
  EXPECT_EQ(fake.shares.shares[0].serviceName, kMail);
  EXPECT_EQ(fake.shares.shares[0].items,
            (std::vector<ShareItem>{{Kind::text, "a"}, {Kind::text, "b"}}));
  // Each share has its own delegate, so the first can finish while the second is still open.
  fake.shares.shares[0].delegate->didShareItems();
  EXPECT_EQ(fake.takeMessages(), RecordedMessages{});
  fake.mainQueue.runPending();
  EXPECT_EQ(fake.takeMessages(), (RecordedMessages{{"SharingMac", "didShareItems", "", {}}}));
  fake.shares.shares[1].delegate->didFailToShareItems("The user cancelled the share");
  fake.mainQueue.runPending();
  EXPECT_EQ(fake.takeMessages(),
            (RecordedMessages{
                {"SharingMac", "didFailToShareItems", "The user cancelled the share", {}}}));
}

}  // namespace
}  // namespace parlevo
