#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include "platform/main_queue.h"
#include "support/task_fifo.h"

namespace parlevo {

// One worker thread, started on first use and left to run with the process.
class WorkerBackgroundQueue final : public BackgroundQueue {
 public:
  enum class Priority { low, normal };
  explicit WorkerBackgroundQueue(Priority priority) : priority_(priority) {}
  void run(std::function<void()> task) override;
  // Waits in an exit handler, registered on the first call.
  void finishAtExit(std::chrono::milliseconds limit, std::function<void()> abandoned) override;

 private:
  void work();
  static void finishAll();
  // At exit: waits until nothing is queued or running, or the limit has passed.
  void finish();

  TaskFifo tasks_;
  std::mutex mutex_;
  bool started_ = false;
  bool finishing_ = false;
  std::chrono::milliseconds exitLimit_{0};
  std::function<void()> abandoned_;
  Priority priority_;
};

}  // namespace parlevo
