#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/main_queue.h"

namespace parlevo {

// One worker thread, started on first use and left to run with the process.
class WorkerBackgroundQueue final : public BackgroundQueue {
 public:
  enum class Priority { low, normal };
  explicit WorkerBackgroundQueue(Priority priority) : priority_(priority) {}
  void run(std::function<void()> task) override;

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool started_ = false;
  Priority priority_;
};

}  // namespace parlevo
