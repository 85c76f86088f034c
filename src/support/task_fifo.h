#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace parlevo {

// The ordering rule of every main queue: tasks run first in, first out, one run per
// post, never coalesced; a run takes the tasks queued when it starts, so tasks they
// post wait for the next run. Posting is safe from any thread; runs happen on one
// thread at a time. Platform callbacks have a lane of their own that a run takes
// first, as a main loop dispatches before the queue runs: tasks they post join that
// same run.
class TaskFifo {
 public:
  void post(std::function<void()> task);
  void postCallback(std::function<void()> callback);
  // Tasks and callbacks alike.
  bool empty();
  size_t size();
  // Runs the callbacks queued now, then the tasks queued after them, in order, and
  // returns how many ran. One that throws does not stop the others: there is no
  // caller to tell.
  size_t runQueued();

 private:
  size_t runFront(std::deque<std::function<void()>>& lane, size_t count);

  std::mutex mutex_;
  std::deque<std::function<void()>> callbacks_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace parlevo
