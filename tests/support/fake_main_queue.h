#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/main_queue.h"
#include "support/task_fifo.h"

namespace parlevo::testing {

// The test owns the main queue: nothing runs until it calls runPending(), and
// delayed tasks join the queue only when the test advances the time.
class FakeMainQueue final : public MainQueue {
 public:
  void post(std::function<void()> task) override;
  void postCallback(std::function<void()> callback) override {
    tasks_.postCallback(std::move(callback));
  }
  void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }
  void hold() override { ++holds_; }
  void release() override { --holds_; }

  // Runs the tasks queued now, in order; returns how many ran.
  size_t runPending();
  // Runs until the queue is empty (bounded).
  size_t drain();
  void advance(std::chrono::milliseconds by);
  size_t pendingCount();
  size_t delayedCount() const { return delayed_.size(); }
  int holds() const { return holds_; }
  std::chrono::milliseconds now() const { return now_; }

 private:
  struct Delayed {
    std::chrono::milliseconds due;
    std::function<void()> task;
  };
  std::thread::id mainThread_ = std::this_thread::get_id();
  TaskFifo tasks_;
  std::vector<Delayed> delayed_;
  std::chrono::milliseconds now_{0};
  int holds_ = 0;
};

// Runs background work on the test's thread: when the test says so, or at once
// inside run().
class FakeBackgroundQueue final : public BackgroundQueue {
 public:
  enum class Mode { whenTold, atOnce };
  explicit FakeBackgroundQueue(Mode initial = Mode::whenTold) : mode(initial) {}
  void run(std::function<void()> task) override;
  // Kept for the test to play the exit with.
  void finishAtExit(std::chrono::milliseconds limit, std::function<void()> abandoned) override {
    exitLimit = limit;
    abandonedAtExit = std::move(abandoned);
  }
  size_t runAll();
  size_t pendingCount();

  Mode mode;
  std::chrono::milliseconds exitLimit{0};
  std::function<void()> abandonedAtExit;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool running_ = false;
};

}  // namespace parlevo::testing
