#include "support/task_fifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace parlevo {
namespace {

TEST(TaskFifo, RunsTheTasksQueuedAtTheStartInOrder) {
  TaskFifo fifo;
  std::vector<int> ran;
  fifo.post([&] {
    ran.push_back(1);
    fifo.post([&] { ran.push_back(3); });
  });
  fifo.post([&] { ran.push_back(2); });
  EXPECT_EQ(fifo.runQueued(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(fifo.size(), 1u);
  EXPECT_EQ(fifo.runQueued(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(fifo.empty());
}

// Callbacks go first whenever they were posted, as a main loop dispatches before its
// queue runs; the tasks they post join the same run, a callback a task posts the next.
TEST(TaskFifo, ARunTakesTheCallbacksBeforeTheTasks) {
  TaskFifo fifo;
  std::vector<std::string> ran;
  fifo.post([&] {
    ran.push_back("task 1");
    fifo.postCallback([&] { ran.push_back("callback of task 1"); });
  });
  fifo.postCallback([&] {
    ran.push_back("callback 1");
    fifo.post([&] { ran.push_back("task of callback 1"); });
  });
  fifo.post([&] { ran.push_back("task 2"); });
  fifo.postCallback([&] { ran.push_back("callback 2"); });
  EXPECT_EQ(fifo.runQueued(), 5u);
  EXPECT_EQ(ran, (std::vector<std::string>{"callback 1", "callback 2", "task 1", "task 2",
                                           "task of callback 1"}));
  EXPECT_EQ(fifo.runQueued(), 1u);
  EXPECT_EQ(ran.back(), "callback of task 1");
  EXPECT_TRUE(fifo.empty());
}

TEST(TaskFifo, ATaskThatThrowsDoesNotStopTheOthers) {
  TaskFifo fifo;
  bool second = false;
  fifo.post([] { throw std::runtime_error("failed"); });
  fifo.post([&] { second = true; });
  EXPECT_EQ(fifo.runQueued(), 2u);
  EXPECT_TRUE(second);
}

// The UI thread's way: one at a time, the callbacks' lane first.
TEST(TaskFifo, RunNextTakesOneAtATimeCallbacksFirst) {
  TaskFifo fifo;
  std::vector<int> ran;
  fifo.post([&] { ran.push_back(2); });
  fifo.post([] { throw std::runtime_error("failed"); });
  fifo.postCallback([&] { ran.push_back(1); });
  EXPECT_TRUE(fifo.runNext());
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_TRUE(fifo.runNext());
  EXPECT_TRUE(fifo.runNext());
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_FALSE(fifo.runNext());
}

// The workers' way: a runner that waits for work, and an exit that waits for it to end.
TEST(TaskFifo, IdleOnlyOnceTheTaskUnderWayHasEnded) {
  using namespace std::chrono_literals;
  TaskFifo fifo;
  std::promise<void> release;
  std::promise<void> started;
  std::thread runner([&] { fifo.runNextWhenQueued(); });
  fifo.post([&] {
    started.set_value();
    release.get_future().wait();
  });
  started.get_future().wait();
  EXPECT_TRUE(fifo.empty());
  EXPECT_FALSE(fifo.waitUntilIdle(50ms));
  release.set_value();
  EXPECT_TRUE(fifo.waitUntilIdle(10s));
  runner.join();
}

}  // namespace
}  // namespace parlevo
