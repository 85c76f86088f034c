#pragma once

#include <glib.h>

#include <atomic>
#include <functional>

#include "platform/linux/glib_ptr.h"
#include "platform/main_queue.h"
#include "support/task_fifo.h"

namespace parlevo {

// The main queue on the GLib main loop: a FIFO of our own, drained by pump() and by
// a source on the default main context (for hosts that iterate it themselves).
// Delayed calls are GLib timeouts that join the FIFO when due.
class GlibMainQueue final : public MainQueue {
 public:
  GlibMainQueue();
  ~GlibMainQueue() override;

  void post(std::function<void()> task) override;
  void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool isMainThread() const override;
  void hold() override;
  void release() override;

  // Main thread, not nested: iterates the default main context without blocking until
  // nothing is pending (bounded), then runs the tasks queued at that point.
  void pump();

 private:
  struct Source;
  bool canRunTasks() const;
  void runQueuedTasks();

  TaskFifo tasks_;
  std::atomic<int> holds_{0};
  std::atomic<bool> running_{false};
  // Last, so it goes first: nothing dispatches into a queue half destroyed.
  AttachedSource source_;
};

}  // namespace parlevo
