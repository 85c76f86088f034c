// Implements BackgroundQueue on a detached worker thread, at the lowest CPU priority
// when asked.
#include "platform/linux/worker_background_queue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

namespace parlevo {

namespace {

// The queues whose work the exit waits for; never destroyed, as exit handlers read it.
std::mutex finishingMutex;
std::vector<WorkerBackgroundQueue*>* finishing = nullptr;

}  // namespace

void WorkerBackgroundQueue::run(std::function<void()> task) {
  tasks_.post(std::move(task));
  std::lock_guard lock(mutex_);
  if (started_) return;
  try {
    std::thread([this] { work(); }).detach();
    started_ = true;
  } catch (const std::system_error&) {
    // The task waits; the next one tries to start the thread again.
  }
}

void WorkerBackgroundQueue::finishAtExit(std::chrono::milliseconds limit,
                                         std::function<void()> abandoned) {
  {
    std::lock_guard lock(mutex_);
    exitLimit_ = limit;
    abandoned_ = std::move(abandoned);
    if (finishing_) return;
    finishing_ = true;
  }
  std::lock_guard lock(finishingMutex);
  if (finishing == nullptr) {
    finishing = new std::vector<WorkerBackgroundQueue*>();
    std::atexit(finishAll);
  }
  finishing->push_back(this);
}

void WorkerBackgroundQueue::finishAll() {
  std::vector<WorkerBackgroundQueue*> queues;
  {
    std::lock_guard lock(finishingMutex);
    queues = *finishing;
  }
  for (WorkerBackgroundQueue* queue : queues) queue->finish();
}

void WorkerBackgroundQueue::finish() {
  std::chrono::milliseconds limit;
  std::function<void()> abandoned;
  {
    std::lock_guard lock(mutex_);
    limit = exitLimit_;
    abandoned = abandoned_;
  }
  if (!tasks_.waitUntilIdle(limit) && abandoned) abandoned();
}

void WorkerBackgroundQueue::work() {
  if (priority_ == Priority::low) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  }
  for (;;) tasks_.runNextWhenQueued();
}

}  // namespace parlevo
