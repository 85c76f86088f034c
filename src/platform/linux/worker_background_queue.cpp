// Implements BackgroundQueue on a detached worker thread, at the lowest CPU priority
// when asked.
#include "platform/linux/worker_background_queue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace parlevo {

namespace {

// The queues whose work the exit waits for; never destroyed, as exit handlers read it.
std::mutex finishingMutex;
std::vector<WorkerBackgroundQueue*>* finishing = nullptr;

}  // namespace

void WorkerBackgroundQueue::run(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!started_) {
    started_ = true;
    std::thread([this] { work(); }).detach();
  }
  ready_.notify_one();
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
  std::function<void()> abandoned;
  {
    std::unique_lock lock(mutex_);
    if (idle_.wait_for(lock, exitLimit_, [this] { return tasks_.empty() && !busy_; })) return;
    abandoned = abandoned_;
  }
  if (abandoned) abandoned();
}

void WorkerBackgroundQueue::work() {
  if (priority_ == Priority::low) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      if (tasks_.empty()) idle_.notify_all();
      ready_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    try {
      task();
    } catch (...) {
      // Background work reports nothing; a failure ends only that task.
    }
  }
}

}  // namespace parlevo
