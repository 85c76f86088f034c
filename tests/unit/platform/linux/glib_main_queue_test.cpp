/*
 * Checks how a GlibMainQueue shares GLib's default context with whoever iterates it. Tasks are
 * posted from the test, from other tasks, from a GLib callback or from other threads, and run when
 * the main thread pumps the queue or iterates the context. Each task appends to a vector, whose
 * contents then show what ran and in which order. The default context belongs to the whole
 * process, so the fixture drains it after each test.
 */
#include "platform/linux/glib_main_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/linux/default_context.h"

namespace parlevo {
namespace {

class GlibMainQueueTest : public ::testing::Test {
 public:
  // Runs tasks a test left behind on purpose while the members they refer to still exist, then
  // checks that no source is left ready for the next test.
  void TearDown() override {
    queue.pump();
    EXPECT_FALSE(g_main_context_pending(nullptr));
  }
  // A host that iterates the default context itself.
  DefaultContext context{ThreadMode::mainThread};
  // Takes the context, so it is declared after it and destroyed before it.
  GlibMainQueue queue{context};
  std::vector<int> ran;
};

TEST_F(GlibMainQueueTest, PumpRunsQueuedTasksInOrderAndLeavesTheirChildren) {
  queue.post([&] {
    ran.push_back(1);
    queue.post([&] { ran.push_back(3); });
  });
  queue.post([&] { ran.push_back(2); });
  EXPECT_TRUE(ran.empty());
  // Only the two tasks already queued run. The one posted by the first task waits for the next
  // pump, which keeps a task that reposts itself from holding up a pump forever.
  queue.pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  queue.pump();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(GlibMainQueueTest, OnePumpDeliversWhatAGlibCallbackPosted) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<GlibMainQueueTest*>(data);
        self->queue.post([self] { self->ran.push_back(7); });
        // Makes the callback run once. The single pump below must dispatch it and also run the
        // task it posted.
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  queue.pump();
  EXPECT_EQ(ran, std::vector<int>{7});
}

TEST_F(GlibMainQueueTest, NestedPumpsDoNothing) {
  queue.post([&] {
    queue.post([&] { ran.push_back(2); });
    // Returns without running the task posted just above. Had it run, `ran` would hold 2 before 1;
    // instead TearDown's pump runs it.
    queue.pump();
    ran.push_back(1);
  });
  queue.pump();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(GlibMainQueueTest, PumpOffTheMainThreadDoesNothing) {
  queue.post([&] { ran.push_back(1); });
  std::thread([&] { queue.pump(); }).join();
  EXPECT_TRUE(ran.empty());
}

TEST_F(GlibMainQueueTest, HostIteratingTheDefaultContextAlsoDrainsTheQueue) {
  queue.post([&] { ran.push_back(1); });
  // FALSE means no blocking, so the loop ends as soon as an iteration dispatches nothing.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(GlibMainQueueTest, HeldQueueRunsNothingEvenWhenTheContextIsIterated) {
  queue.post([&] { ran.push_back(1); });
  queue.hold();
  for (int i = 0; i < 5; ++i) g_main_context_iteration(nullptr, FALSE);
  queue.pump();
  EXPECT_TRUE(ran.empty());
  queue.release();
  queue.pump();
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(GlibMainQueueTest, DelayedTaskJoinsTheQueueWhenDue) {
  queue.postAfter(std::chrono::milliseconds(30), [&] { ran.push_back(1); });
  queue.pump();
  EXPECT_TRUE(ran.empty());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ran.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queue.pump();
  }
  EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(GlibMainQueueTest, ManyThreadsPostingLoseNothingAndKeepEachThreadsOrder) {
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop changes it while the threads start. The tasks append on the
    // pumping thread alone, so `seen` needs no lock.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        queue.post([&, t, i] {
          EXPECT_TRUE(queue.isMainThread());
          seen[t].push_back(i);
          ++total;
        });
      }
    });
  }
  // Drains the queue while it is still being filled, until all 8 * 2,000 = 16,000 tasks have run.
  while (total < kThreads * kEach) {
    queue.pump();
    std::this_thread::yield();
  }
  for (auto& thread : threads) thread.join();
  queue.pump();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

}  // namespace
}  // namespace parlevo
