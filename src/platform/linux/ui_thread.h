#pragma once

#include <glib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace parlevo {

// The plug-in's UI thread: from its start until the process exits it owns GLib's
// default main context and iterates it, so GTK, WebKit and every asynchronous GLib
// call dispatched there run here and never wait for the host's frames. Started by the
// first post; at exit it stops between two dispatches before the process's
// destructors run. Never destroyed.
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

 private:
  struct Source;
  void start();
  void run();
  void stop();
  void runPosted();

  std::once_flag started_;
  std::thread::id id_;
  GSource* source_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  bool stopped_ = false;
  std::condition_variable stoppedChanged_;
};

}  // namespace parlevo
