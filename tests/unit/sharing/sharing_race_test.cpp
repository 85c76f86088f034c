// Run under ThreadSanitizer: back-end threads hand store completions to the main queue
// while the main thread runs it and reads the account map for requests. The map has no
// lock of its own, so a completion run anywhere but on the main thread would race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fake_platform.h"
#include "sharing/sharing_manager.h"

namespace parlevo {
namespace {

TEST(SharingAccountMap, CompletionsHandedOverFromOtherThreadsRunOnTheMainThread) {
  testing::FakePlatform fake;
  auto manager = SharingManager::init();
  ASSERT_NE(manager, nullptr);
  constexpr int kFetches = 200;
  const std::string types[] = {"google", "owncloud", "imap_smtp", "exchange"};
  for (int i = 0; i < kFetches; ++i) manager->fetchAccountsWithAccountType(types[i % 4], {});
  auto requests = fake.accounts.takeAccessRequests();
  ASSERT_EQ(requests.size(), size_t{kFetches});

  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = t; i < kFetches; i += 4) {
        // Appended rather than "/" + ...: GCC 12 at -O3 warns falsely on that (PR 105651).
        std::string path = "/";
        path += std::to_string(i);
        AccountAccess access{true, std::nullopt, {{path, requests[i].accountType, "user", true}}};
        fake.mainQueue.postCallback([&, i, access = std::move(access)]() mutable {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          requests[i].completion(std::move(access));
        });
      }
    });
  }
  go = true;
  for (int round = 0; round < 500; ++round) {
    manager->performRequestWithAccountType(types[round % 4], "user", "https://127.0.0.1:9/", 0,
                                           std::nullopt);
    EXPECT_LE(manager->accountsDictionary().size(), 4u);
    fake.mainQueue.runPending();
  }
  for (auto& thread : threads) thread.join();
  fake.mainQueue.drain();
  EXPECT_EQ(offMain, 0);

  const auto& accounts = manager->accountsDictionary();
  ASSERT_EQ(accounts.size(), 4u);
  for (const auto& [type, list] : accounts) {
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].accountType, type);
  }
  // Every request got exactly one outcome: a token request, or a refusal before any grant.
  const size_t tokenRequests = fake.accounts.takeTokenRequests().size();
  const auto messages = fake.takeMessages();
  size_t granted = 0, refused = 0;
  for (const auto& message : messages) {
    EXPECT_EQ(message.thread, mainThread);
    if (message.method == "accessGrantedForAccountsWithUsernames") ++granted;
    if (message.method == "requestFailedWithError") ++refused;
  }
  EXPECT_EQ(granted, size_t{kFetches});
  EXPECT_EQ(refused + tokenRequests, 500u);
  EXPECT_TRUE(fake.log.take().empty());
}

}  // namespace
}  // namespace parlevo
