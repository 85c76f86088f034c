#pragma once

#include <glib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "support/task_fifo.h"

namespace parlevo {

// The plug-in's UI thread: from its start until the process exits it owns GLib's
// default main context and iterates it, so GTK, WebKit and every asynchronous GLib
// call dispatched there run here and never wait for the host's frames. Started by the
// first post. At exit, first of all when the process's main thread exits, else before
// the exit handlers registered earlier than its own stop, and before any library's
// destructors, it parks between two tasks or dispatches and
// never runs again; a dispatch that does not end in time ends the process with the
// exit's status instead, so nothing the UI thread uses is torn down under it. Never
// destroyed.
class UiThread {
 public:
  UiThread() = default;
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  // Any thread. Runs `task` on the UI thread, in the order posted, never inside this
  // call.
  void post(std::function<void()> task);
  // Any thread.
  bool isCurrent() const;
  // UI thread, once something there may have registered exit handlers of its own
  // (libraries it started): the stop at exit runs before them too.
  void stopFirstAtExit();

 private:
  struct Source;
  void start();
  void run();
  // Asks the thread to park and waits for it, for a while; true once parked.
  bool park();
  void stop(int status);
  bool runNext();

  std::once_flag started_;
  std::thread::id id_;
  GSource* source_ = nullptr;
  TaskFifo tasks_;
  std::mutex mutex_;
  bool stopping_ = false;
  bool parked_ = false;
  std::condition_variable parkedChanged_;
};

}  // namespace parlevo
