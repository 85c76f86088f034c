#include "support/task_fifo.h"

#include <utility>

namespace parlevo {

void TaskFifo::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void TaskFifo::postCallback(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  callbacks_.push_back(std::move(callback));
}

bool TaskFifo::empty() {
  std::lock_guard lock(mutex_);
  return tasks_.empty() && callbacks_.empty();
}

size_t TaskFifo::size() {
  std::lock_guard lock(mutex_);
  return tasks_.size() + callbacks_.size();
}

size_t TaskFifo::runQueued() {
  size_t callbacks;
  {
    std::lock_guard lock(mutex_);
    callbacks = callbacks_.size();
  }
  const size_t ran = runFront(callbacks_, callbacks);
  size_t tasks;
  {
    std::lock_guard lock(mutex_);
    tasks = tasks_.size();
  }
  return ran + runFront(tasks_, tasks);
}

size_t TaskFifo::runFront(std::deque<std::function<void()>>& lane, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      task = std::move(lane.front());
      lane.pop_front();
    }
    try {
      task();
    } catch (...) {
    }
  }
  return count;
}

}  // namespace parlevo
