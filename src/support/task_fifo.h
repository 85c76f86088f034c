#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace parlevo {

// The ordering rule of every main queue: tasks run first in, first out, one run per
// post, never coalesced; a run takes the tasks queued when it starts, so tasks they
// post wait for the next run. Posting is safe from any thread; runs happen on one
// thread at a time.
class TaskFifo {
 public:
  void post(std::function<void()> task);
  bool empty();
  size_t size();
  // Runs the tasks queued now, in order, and returns how many ran. A task that throws
  // does not stop the others: there is no caller to tell.
  size_t runQueued();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace parlevo
