#include "support/task_fifo.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

TEST(TaskFifo, ATaskThatThrowsDoesNotStopTheOthers) {
  TaskFifo fifo;
  bool second = false;
  fifo.post([] { throw std::runtime_error("failed"); });
  fifo.post([&] { second = true; });
  EXPECT_EQ(fifo.runQueued(), 2u);
  EXPECT_TRUE(second);
}

}  // namespace
}  // namespace parlevo
