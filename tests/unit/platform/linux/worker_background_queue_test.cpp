#include "platform/linux/worker_background_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "child_report.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace std::chrono_literals;

struct ExitCase {
  const char* name;
  std::chrono::milliseconds task;   // how long the queued task runs; 0 for none
  std::chrono::milliseconds limit;  // how long the exit waits
  std::string heard;                // 't' when the task ended, 'a' when abandoned
};

// A child queues a task and exits at once: what the exit waited for.
std::string heardAtExit(const ExitCase& c) {
  return testing::childReport([&c] {
    auto* queue = new WorkerBackgroundQueue(WorkerBackgroundQueue::Priority::normal);
    queue->finishAtExit(c.limit, [] { testing::childSays('a'); });
    if (c.task > 0ms) {
      queue->run([task = c.task] {
        std::this_thread::sleep_for(task);
        testing::childSays('t');
      });
    }
    std::exit(0);
  });
}

class WorkerQueueExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(WorkerQueueExit, WaitsForQueuedWorkWithinItsLimit) {
  EXPECT_EQ(heardAtExit(GetParam()), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerQueueExit,
                         ::testing::Values(ExitCase{"NothingQueued", 0ms, 2000ms, ""},
                                           ExitCase{"TaskEndsInTime", 200ms, 2000ms, "t"},
                                           ExitCase{"TaskOutlastsTheLimit", 3000ms, 100ms, "a"}),
                         testing::caseName);

}  // namespace
}  // namespace parlevo
