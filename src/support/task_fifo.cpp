#include "support/task_fifo.h"

#include <utility>

namespace parlevo {

void TaskFifo::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // Both a runner and an idle wait may be waiting.
  changed_.notify_all();
}

void TaskFifo::postCallback(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  callbacks_.push_back(std::move(callback));
  changed_.notify_all();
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
  const size_t callbacks = runCountOf(callbacks_);
  return callbacks + runCountOf(tasks_);
}

TaskFifo::Lane* TaskFifo::frontLane() {
  if (!callbacks_.empty()) return &callbacks_;
  if (!tasks_.empty()) return &tasks_;
  return nullptr;
}

bool TaskFifo::runNext() {
  std::unique_lock lock(mutex_);
  Lane* lane = frontLane();
  if (lane == nullptr) return false;
  runFront(*lane, lock);
  return true;
}

void TaskFifo::runNextWhenQueued() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return frontLane() != nullptr; });
  runFront(*frontLane(), lock);
}

bool TaskFifo::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(
      lock, limit, [this] { return callbacks_.empty() && tasks_.empty() && running_ == 0; });
}

size_t TaskFifo::runCountOf(Lane& lane) {
  std::unique_lock lock(mutex_);
  const size_t count = lane.size();
  size_t ran = 0;
  // A task that drained the lane itself leaves fewer.
  for (; ran < count && !lane.empty(); ++ran) runFront(lane, lock);
  return ran;
}

void TaskFifo::runFront(Lane& lane, std::unique_lock<std::mutex>& lock) {
  std::function<void()> task = std::move(lane.front());
  lane.pop_front();
  ++running_;
  lock.unlock();
  try {
    task();
  } catch (...) {
  }
  // Gone before the queue counts as idle: what it held may be what an idle wait awaits.
  task = nullptr;
  lock.lock();
  --running_;
  changed_.notify_all();
}

}  // namespace parlevo
