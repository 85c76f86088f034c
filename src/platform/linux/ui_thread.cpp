// Implements the UI thread on the default main context with a source of its own for
// posted tasks. Does not start GTK: the window module does, on this thread.
#include "platform/linux/ui_thread.h"

#include <chrono>
#include <cstdlib>

namespace parlevo {

namespace {
// Long enough for a bounded WebKit wait in progress to end.
constexpr std::chrono::seconds kStopLimit{3};

UiThread* stoppedAtExit = nullptr;
}  // namespace

struct UiThread::Source {
  GSource base;
  UiThread* thread;
};

void UiThread::post(std::function<void()> task) {
  start();
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Safe from any thread: it takes the context's lock and wakes it.
  g_source_set_ready_time(source_, 0);
}

bool UiThread::isCurrent() const {
  return std::this_thread::get_id() == id_;
}

void UiThread::start() {
  std::call_once(started_, [this] {
    static GSourceFuncs funcs = {nullptr,
                                 nullptr,
                                 [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                                   g_source_set_ready_time(source, -1);
                                   reinterpret_cast<Source*>(source)->thread->runPosted();
                                   return G_SOURCE_CONTINUE;
                                 },
                                 nullptr,
                                 nullptr,
                                 nullptr};
    source_ = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source_)->thread = this;
    g_source_set_name(source_, "parlevo UI thread tasks");
    g_source_attach(source_, g_main_context_default());
    std::thread thread([this] { run(); });
    id_ = thread.get_id();
    thread.detach();
    // One UI thread per process, never destroyed.
    stoppedAtExit = this;
    std::atexit([] { stoppedAtExit->stop(); });
  });
}

void UiThread::run() {
  GMainContext* context = g_main_context_default();
  // The mode was chosen because nobody held the context; a host iterating it now and
  // then lets go between two iterations.
  while (!g_main_context_acquire(context)) g_usleep(1000);
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    g_main_context_iteration(context, TRUE);
  }
  g_main_context_release(context);
  std::lock_guard lock(mutex_);
  stopped_ = true;
  stoppedChanged_.notify_all();
}

void UiThread::runPosted() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard lock(mutex_);
    now.swap(tasks_);
  }
  for (auto& task : now) {
    try {
      task();
    } catch (...) {
      // A failing task must not stop the thread; there is no caller to tell.
    }
  }
}

void UiThread::stop() {
  // Exit called on this very thread (GDK's X error handler, say) cannot wait for it.
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  stopping_ = true;
  g_main_context_wakeup(g_main_context_default());
  stoppedChanged_.wait_for(lock, kStopLimit, [this] { return stopped_; });
}

}  // namespace parlevo
