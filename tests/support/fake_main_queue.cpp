/*
 * Runs main-queue work only on the test's call, against a clock moved by hand. Delayed tasks wait
 * in `delayed_` until advance() reaches their due time and posts them to `tasks_`, for
 * runPending() or drain() to run. Background tasks have their own locked queue.
 */
#include "fake_main_queue.h"

#include <algorithm>
#include <stdexcept>

namespace parlevo::testing {

void FakeMainQueue::post(std::function<void()> task) {
  tasks_.post(std::move(task));
}

void FakeMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  delayed_.push_back({now_ + delay, std::move(task)});
}

size_t FakeMainQueue::runPending() {
  if (holds_ != 0) throw std::logic_error("main queue run while an exported call holds it");
  return tasks_.runQueued();
}

size_t FakeMainQueue::drain() {
  size_t total = 0;
  // A task may post more tasks, hence the rounds; the limit turns endless reposting into an
  // exception instead of a hang.
  for (int round = 0; round < 1000; ++round) {
    size_t ran = runPending();
    if (ran == 0) return total;
    total += ran;
  }
  throw std::logic_error("main queue keeps refilling itself");
}

void FakeMainQueue::advance(std::chrono::milliseconds by) {
  now_ += by;
  // Stable, so tasks due at the same time keep their posting order.
  std::stable_sort(delayed_.begin(), delayed_.end(),
                   [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
  auto due = std::stable_partition(delayed_.begin(), delayed_.end(),
                                   [this](const Delayed& d) { return d.due <= now_; });
  std::vector<Delayed> ready(std::make_move_iterator(delayed_.begin()),
                             std::make_move_iterator(due));
  delayed_.erase(delayed_.begin(), due);
  for (auto& d : ready) post(std::move(d.task));
}

size_t FakeMainQueue::pendingCount() {
  return tasks_.size();
}

void FakeBackgroundQueue::run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // A task that calls run() while runAll() is going finds `running_` set, so the new one waits for
  // that loop instead of nesting.
  if (mode == Mode::atOnce && !running_) runAll();
}

size_t FakeBackgroundQueue::runAll() {
  size_t count = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return count;
      // Taken out under the lock but run without it, since the task may call run(), which locks
      // the same mutex.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    running_ = true;
    task();
    running_ = false;
    ++count;
  }
}

size_t FakeBackgroundQueue::pendingCount() {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace parlevo::testing
