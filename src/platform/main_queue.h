#pragma once

#include <chrono>
#include <functional>

namespace parlevo {

// The main thread's task queue. Tasks run first in, first out, one run per post:
// nothing is ever coalesced.
class MainQueue {
 public:
  virtual ~MainQueue() = default;

  // Any thread. The task runs later on the main thread, never inside this call.
  virtual void post(std::function<void()> task) = 0;

  // Any thread. For the platform's own callbacks (a page report of a window on another
  // thread, an HTTP answer): runs on the main thread at the start of the next turn,
  // before the tasks queued at that point, as a dispatch of the main loop would, so
  // that what it posts is delivered in that same turn.
  virtual void postCallback(std::function<void()> callback) = 0;

  // Main thread. The task joins the queue once the delay has passed.
  virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  // Any thread.
  virtual bool isMainThread() const = 0;

  // Main thread. While held (calls nest), no queued task runs, even when a bounded
  // wait iterates a main context: exported calls hold the queue for their duration.
  virtual void hold() = 0;
  virtual void release() = 0;
};

// Runs tasks one at a time, in order, on a worker thread. Any thread.
class BackgroundQueue {
 public:
  virtual ~BackgroundQueue() = default;
  virtual void run(std::function<void()> task) = 0;
  // The process's exit waits up to `limit` for the tasks queued or running then, and
  // calls `abandoned` on the exiting thread when some are still left. The latest call
  // sets both.
  virtual void finishAtExit(std::chrono::milliseconds limit, std::function<void()> abandoned) = 0;
};

}  // namespace parlevo
