// Run under ThreadSanitizer: store completions write the account map on their own
// threads while the main thread reads it for requests.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fake_platform.h"
#include "sharing/sharing_manager.h"

namespace parlevo {
namespace {

TEST(SharingAccountMap, CompletionsOnOtherThreadsRaceMainThreadRequests) {
  testing::FakePlatform fake;
  auto manager = SharingManager::init();
  ASSERT_NE(manager, nullptr);
  constexpr int kFetches = 200;
  const std::string types[] = {"google", "owncloud", "imap_smtp", "exchange"};
  for (int i = 0; i < kFetches; ++i) manager->fetchAccountsWithAccountType(types[i % 4], {});
  auto requests = fake.accounts.takeAccessRequests();
  ASSERT_EQ(requests.size(), size_t{kFetches});

  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = t; i < kFetches; i += 4) {
        const auto& type = requests[i].accountType;
        // Appended rather than "/" + ...: GCC 12 at -O3 warns falsely on that (PR 105651).
        std::string path = "/";
        path += std::to_string(i);
        requests[i].completion({true, std::nullopt, {{path, type, "user", true}}});
      }
    });
  }
  go = true;
  for (int round = 0; round < 500; ++round) {
    manager->performRequestWithAccountType(types[round % 4], "user", "https://127.0.0.1:9/", 0,
                                           std::nullopt);
    EXPECT_LE(manager->accountsDictionary().size(), 4u);
  }
  for (auto& thread : threads) thread.join();

  const auto accounts = manager->accountsDictionary();
  ASSERT_EQ(accounts.size(), 4u);
  for (const auto& [type, list] : accounts) {
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].accountType, type);
  }
  // Every request got exactly one outcome: a token request, or a refusal before any grant.
  const size_t tokenRequests = fake.accounts.takeTokenRequests().size();
  fake.mainQueue.drain();
  const auto messages = fake.takeMessages();
  size_t granted = 0, refused = 0;
  for (const auto& message : messages) {
    if (message.method == "accessGrantedForAccountsWithUsernames") ++granted;
    if (message.method == "requestFailedWithError") ++refused;
  }
  EXPECT_EQ(granted, size_t{kFetches});
  EXPECT_EQ(refused + tokenRequests, 500u);
  EXPECT_TRUE(fake.log.take().empty());
}

}  // namespace
}  // namespace parlevo
