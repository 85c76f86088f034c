#pragma once

#include <glib.h>

#include <atomic>
#include <functional>

#include "platform/linux/glib_ptr.h"
#include "platform/main_queue.h"
#include "support/task_fifo.h"

namespace parlevo {

class DefaultContext;

// The main queue on the GLib main loop: FIFOs of our own (platform callbacks, then
// tasks), drained by pump() and, on the main thread only, by a source on the default
// main context (for hosts that iterate it themselves). Delayed calls are GLib timeouts
// on the default context that join the FIFO when due.
class GlibMainQueue final : public MainQueue {
 public:
  // Whoever iterates the default context decides whether pump() iterates it.
  explicit GlibMainQueue(DefaultContext& context);
  ~GlibMainQueue() override;

  void post(std::function<void()> task) override;
  void postCallback(std::function<void()> callback) override;
  void postAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  bool isMainThread() const override;
  void hold() override;
  void release() override;

  // Main thread, not nested: in the main-thread mode iterates the default main context
  // without blocking until nothing is pending (bounded); then runs the callbacks and
  // the tasks queued at that point.
  void pump();

 private:
  struct Source;
  bool canRunTasks() const;
  void runQueuedTasks();

  DefaultContext& context_;
  TaskFifo tasks_;
  std::atomic<int> holds_{0};
  std::atomic<bool> running_{false};
  // Last, so it goes first: nothing dispatches into a queue half destroyed.
  AttachedSource source_;
};

}  // namespace parlevo
