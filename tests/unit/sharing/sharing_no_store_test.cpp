// Its own executable: nothing here ever makes the process-wide manager.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "parlevo/parlevo.h"
#include "sharing/sharing_manager.h"

namespace parlevo {
namespace {

constexpr const char* kDisabled =
    "not on OS X version 10.8.2 or greater with a 64bit binary. Accounts features disabled";

TEST(SharingWithoutAccountStore, EveryCallLogsOnceAndSendsNothing) {
  testing::FakePlatform fake;
  fake.accounts.available = false;
  _sharingFetchAccountsWithAccountType("google", nullptr);
  _sharingPerformRequestWithAccount("google", "ann", "https://127.0.0.1:9/", 0, nullptr);
  EXPECT_EQ(SharingManager::sharedManager(), nullptr);
  fake.platform.accounts = nullptr;
  _sharingFetchAccountsWithAccountType("google", "{}");
  EXPECT_EQ(fake.log.take(), (std::vector<std::string>(4, kDisabled)));
  EXPECT_EQ(fake.accounts.availabilityChecks, 3);
  fake.mainQueue.drain();
  EXPECT_TRUE(fake.takeMessages().empty());
  EXPECT_TRUE(fake.accounts.takeAccessRequests().empty());
  EXPECT_TRUE(fake.http.take().empty());
}

TEST(SharingWithoutAccountStore, ABrokenOptionsTextIsReadBeforeTheManagerIsAskedFor) {
  testing::FakePlatform fake;
  fake.accounts.available = false;
  _sharingFetchAccountsWithAccountType("google", "[");
  auto lines = fake.log.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("failed to deserialize JSON: "));
  EXPECT_EQ(lines[1], kDisabled);
}

}  // namespace
}  // namespace parlevo
