// Implements the UI thread on the default main context with a source of its own for
// posted tasks. Does not start GTK: the window module does, on this thread.
#include "platform/linux/ui_thread.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace parlevo {

namespace {
// Twice this is longer than any one dispatch takes, GTK's start on a loaded machine
// included.
constexpr std::chrono::seconds kStopLimit{5};

// Destroyed at the very start of exit on the thread that made it: glibc runs the
// exiting thread's thread-local destructors before any exit handler, so even those
// registered after the stop's (by libraries the UI thread is loading) come later.
class StopFirst {
 public:
  explicit StopFirst(std::function<void()> stop) : stop_(std::move(stop)) {}
  ~StopFirst() { stop_(); }
  StopFirst(const StopFirst&) = delete;
  StopFirst& operator=(const StopFirst&) = delete;

 private:
  std::function<void()> stop_;
};
}  // namespace

struct UiThread::Source {
  GSource base;
  UiThread* thread;
};

void UiThread::post(std::function<void()> task) {
  start();
  tasks_.post(std::move(task));
  // Safe from any thread: it takes the context's lock and wakes it.
  g_source_set_ready_time(source_, 0);
}

bool UiThread::isCurrent() const {
  return std::this_thread::get_id() == id_;
}

void UiThread::stopFirstAtExit() {
  // Handlers run last registered first; a second run of the stop finds it parked.
  on_exit([](int status, void* thread) { static_cast<UiThread*>(thread)->stop(status); }, this);
}

void UiThread::start() {
  std::call_once(started_, [this] {
    static GSourceFuncs funcs = {nullptr,
                                 nullptr,
                                 [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                                   g_source_set_ready_time(source, -1);
                                   // One task per dispatch, so that a stop comes between two.
                                   if (reinterpret_cast<Source*>(source)->thread->runNext()) {
                                     g_source_set_ready_time(source, 0);
                                   }
                                   return G_SOURCE_CONTINUE;
                                 },
                                 nullptr,
                                 nullptr,
                                 nullptr};
    source_ = g_source_new(&funcs, sizeof(Source));
    reinterpret_cast<Source*>(source_)->thread = this;
    g_source_set_name(source_, "parlevo UI thread tasks");
    g_source_attach(source_, g_main_context_default());
    stopFirstAtExit();
    // Only the process's main thread: it ends the process when it ends, as other
    // threads that call the plug-in need not.
    if (gettid() == getpid()) {
      static thread_local StopFirst first([this] { park(); });
    }
    std::thread thread([this] { run(); });
    id_ = thread.get_id();
    thread.detach();
  });
}

void UiThread::run() {
  GMainContext* context = g_main_context_default();
  // The mode was chosen because nobody held the context; a host iterating it now and
  // then lets go between two iterations.
  while (!g_main_context_acquire(context)) g_usleep(1000);
  for (;;) {  // left only by parking
    {
      std::unique_lock lock(mutex_);
      if (stopping_) {
        // Parked for good: returning would run this thread's exit-time destructors
        // while the process tears down.
        parked_ = true;
        parkedChanged_.notify_all();
        for (;;) parkedChanged_.wait(lock);
      }
    }
    g_main_context_iteration(context, TRUE);
  }
}

bool UiThread::runNext() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
  }
  return tasks_.runNext() && !tasks_.empty();
}

bool UiThread::park() {
  // Exit called on this very thread (GDK's X error handler, say) cannot wait for it.
  if (isCurrent()) return true;
  std::unique_lock lock(mutex_);
  stopping_ = true;
  g_main_context_wakeup(g_main_context_default());
  return parkedChanged_.wait_for(lock, kStopLimit, [this] { return parked_; });
}

void UiThread::stop(int status) {
  if (park()) return;
  // Still inside one dispatch: no destructor may run under it.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace parlevo
