#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace parlevo {

// The ordering rule of every task queue (the main queue, the UI thread's, the workers'):
// tasks run first in, first out, one run per post, never coalesced. Posting is safe from
// any thread; runs happen on one thread at a time. Platform callbacks have a lane of
// their own that is always taken first, as a main loop dispatches before the queue runs.
// A task that throws ends only itself: there is no caller to tell.
class TaskFifo {
 public:
  void post(std::function<void()> task);
  void postCallback(std::function<void()> callback);
  // Tasks and callbacks alike.
  bool empty();
  size_t size();
  // Runs the callbacks queued now, then the tasks queued once those have run, in order,
  // and returns how many ran: the tasks the callbacks post join this run, whatever the
  // tasks post waits for the next.
  size_t runQueued();
  // Runs the first one queued; false when there was none.
  bool runNext();
  // Waits until one is queued and runs it.
  void runNextWhenQueued();
  // True once nothing is queued or running, false when `limit` passed first.
  bool waitUntilIdle(std::chrono::milliseconds limit);

 private:
  using Lane = std::deque<std::function<void()>>;
  // Takes the front of `lane` under `lock`, which it gives up while the task runs.
  // The lane whose front runs next, callbacks first; null when both are empty. Locked.
  Lane* frontLane();
  void runFront(Lane& lane, std::unique_lock<std::mutex>& lock);
  size_t runCountOf(Lane& lane);

  std::mutex mutex_;
  std::condition_variable changed_;
  Lane callbacks_;
  Lane tasks_;
  size_t running_ = 0;
};

}  // namespace parlevo
