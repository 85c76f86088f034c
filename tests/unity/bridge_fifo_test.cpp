#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "message_fifo.h"

namespace parlevo::bridge {
namespace {

Message message(int n) {
  // Appended rather than "m" + text: GCC 12 at -O3 warns falsely about that (restrict).
  std::string method = "m";
  method += std::to_string(n);
  return {"R", method, std::to_string(n)};
}

struct Drops {
  std::vector<size_t> reports;
  MessageFifo::DropReport report() {
    return [this](size_t capacity) { reports.push_back(capacity); };
  }
};

TEST(MessageFifo, HandsOutInTheOrderPushedAndKeepsANullParameterAbsent) {
  Drops drops;
  MessageFifo fifo(10, drops.report());
  fifo.push({"FacebookMac", "a", std::nullopt});
  fifo.push({"TwitterMac", "b", ""});
  auto first = fifo.take();
  auto second = fifo.take();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->method, "a");
  EXPECT_EQ(first->param, std::nullopt);
  EXPECT_EQ(second->receiver, "TwitterMac");
  EXPECT_EQ(second->param, "");
  EXPECT_FALSE(fifo.take());
  EXPECT_TRUE(drops.reports.empty());
}

// Full: each push drops the oldest; one report per burst, a take ends the burst.
TEST(MessageFifo, WhenFullDropsTheOldestAndReportsEachBurstOnce) {
  Drops drops;
  MessageFifo fifo(3, drops.report());
  for (int n = 0; n < 6; ++n) fifo.push(message(n));
  EXPECT_EQ(drops.reports, std::vector<size_t>{3});
  EXPECT_EQ(fifo.take()->method, "m3");
  fifo.push(message(6));  // room again: no drop
  fifo.push(message(7));
  fifo.push(message(8));
  EXPECT_EQ(drops.reports, (std::vector<size_t>{3, 3}));
  std::vector<std::string> left;
  while (auto m = fifo.take()) left.push_back(m->method);
  EXPECT_EQ(left, (std::vector<std::string>{"m6", "m7", "m8"}));
}

// Producers on several threads and a taker meanwhile: nothing is lost or doubled, and
// each producer's messages keep their order.
TEST(MessageFifo, ManyThreadsPushWhileOneTakes) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  Drops drops;
  MessageFifo fifo(kThreads * kEach, drops.report());
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&fifo, t] {
      for (int n = 0; n < kEach; ++n) fifo.push({std::to_string(t), std::to_string(n), {}});
    });
  }
  std::vector<int> next(kThreads, 0);
  int taken = 0;
  while (taken < kThreads * kEach) {
    auto m = fifo.take();
    if (!m) {
      std::this_thread::yield();
      continue;
    }
    int producer = std::stoi(m->receiver);
    EXPECT_EQ(std::stoi(m->method), next[producer]);
    next[producer] = std::stoi(m->method) + 1;
    ++taken;
  }
  for (auto& p : producers) p.join();
  EXPECT_FALSE(fifo.take());
  EXPECT_EQ(next, std::vector<int>(kThreads, kEach));
  EXPECT_TRUE(drops.reports.empty());
}

}  // namespace
}  // namespace parlevo::bridge
