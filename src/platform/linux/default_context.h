#pragma once

#include <functional>
#include <optional>

#include "platform/linux/thread_mode.h"
#include "platform/linux/ui_thread.h"

namespace parlevo {

// Who iterates GLib's default main context, and so where GTK, WebKit and the
// completions of asynchronous GLib calls run: the host's main thread or the UI
// thread (thread_mode.h). The mode is decided once, on the main thread, when first
// asked; the UI thread starts only when something needs the context.
class DefaultContext {
 public:
  // The process's own: decides from what the process shows.
  static DefaultContext& process();
  // For tests: a mode given in advance.
  explicit DefaultContext(ThreadMode mode) : mode_(mode) {}
  DefaultContext(const DefaultContext&) = delete;
  DefaultContext& operator=(const DefaultContext&) = delete;

  // Main thread.
  ThreadMode mode();
  // Main thread. Before starting anything that the default context dispatches: in the
  // UI-thread mode the UI thread then iterates it.
  void serve();
  // Main thread: runs `task` on the thread that iterates the default context: at once
  // in the main-thread mode, later on the UI thread (in order) in the other.
  void dispatch(std::function<void()> task);
  // Any thread, after starting libraries that may register exit handlers: on the UI
  // thread, its stop at exit then runs before those (ui_thread.h).
  void startedLibraries() {
    if (ui_.isCurrent()) ui_.stopFirstAtExit();
  }

 private:
  DefaultContext() = default;

  std::optional<ThreadMode> mode_;  // main thread; fixed once set
  UiThread ui_;
};

}  // namespace parlevo
