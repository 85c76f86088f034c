#include "platform/linux/worker_background_queue.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

using namespace std::chrono_literals;

int report = -1;  // the child's end of the pipe

void say(char what) {
  [[maybe_unused]] ssize_t n = write(report, &what, 1);
}

struct ExitCase {
  const char* name;
  std::chrono::milliseconds task;   // how long the queued task runs; 0 for none
  std::chrono::milliseconds limit;  // how long the exit waits
  std::string heard;                // 't' when the task ended, 'a' when abandoned
};

// A child queues a task and exits at once: what the exit waited for.
std::string heardAtExit(const ExitCase& c) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    report = pipeEnds[1];
    auto* queue = new WorkerBackgroundQueue(WorkerBackgroundQueue::Priority::normal);
    queue->finishAtExit(c.limit, [] { say('a'); });
    if (c.task > 0ms) {
      queue->run([task = c.task] {
        std::this_thread::sleep_for(task);
        say('t');
      });
    }
    std::exit(0);
  }
  close(pipeEnds[1]);
  std::string heard;
  char byte;
  while (read(pipeEnds[0], &byte, 1) == 1) heard += byte;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) heard += " (exit failed)";
  return heard;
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
