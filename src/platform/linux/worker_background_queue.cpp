// Implements BackgroundQueue on a detached worker thread, at the lowest CPU priority
// when asked.
#include "platform/linux/worker_background_queue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace parlevo {

void WorkerBackgroundQueue::run(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!started_) {
    started_ = true;
    std::thread([this] { work(); }).detach();
  }
  ready_.notify_one();
}

void WorkerBackgroundQueue::work() {
  if (priority_ == Priority::low) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  }
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !tasks_.empty(); });
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // Background work reports nothing; a failure ends only that task.
    }
  }
}

}  // namespace parlevo
