#include "support/task_fifo.h"

#include <utility>

namespace parlevo {

void TaskFifo::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

bool TaskFifo::empty() {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

size_t TaskFifo::size() {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

size_t TaskFifo::runQueued() {
  const size_t count = size();
  for (size_t i = 0; i < count; ++i) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
    }
  }
  return count;
}

}  // namespace parlevo
