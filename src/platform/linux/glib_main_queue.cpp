// Implements MainQueue on the GLib default main context. Does not own the main loop:
// the host drives it through pump() or by iterating the default context.
#include "platform/linux/glib_main_queue.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/linux/default_context.h"

namespace parlevo {

namespace {
// Counts iterations of the context, not callbacks, since one iteration can dispatch several ready
// sources; the bound lets pump() return even if some source is always ready.
constexpr int kMaxDispatchesPerPump = 1000;
}

// GLib allocates this by size and treats it as a GSource, so base must stay first; no constructor
// runs, so queue is set by hand.
struct GlibMainQueue::Source {
  GSource base;
  GlibMainQueue* queue;
};

GlibMainQueue::GlibMainQueue(DefaultContext& context) : context_(context) {
  // Static because GLib keeps the pointer to this table for as long as the source lives.
  static GSourceFuncs funcs = {// prepare
                               [](GSource* source, gint* timeout) -> gboolean {
                                 *timeout = -1;
                                 // The timeout of -1 sets no deadline, so this source never ends a
                                 // poll by itself; the post methods have to wake the context.
                                 auto* queue = reinterpret_cast<Source*>(source)->queue;
                                 return queue->canRunTasks() && !queue->tasks_.empty();
                               },
                               // check
                               [](GSource* source) -> gboolean {
                                 auto* queue = reinterpret_cast<Source*>(source)->queue;
                                 return queue->canRunTasks() && !queue->tasks_.empty();
                               },
                               // dispatch
                               [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                                 reinterpret_cast<Source*>(source)->queue->runQueuedTasks();
                                 return G_SOURCE_CONTINUE;
                               },
                               nullptr, nullptr, nullptr};
  source_.reset(g_source_new(&funcs, sizeof(Source)));
  reinterpret_cast<Source*>(source_.get())->queue = this;
  g_source_set_name(source_.get(), "parlevo main queue");
  g_source_attach(source_.get(), nullptr);
}

GlibMainQueue::~GlibMainQueue() = default;

void GlibMainQueue::post(std::function<void()> task) {
  tasks_.post(std::move(task));
  // Without this, a thread already blocked polling the default context would not look at the queue
  // again until some other event arrived.
  g_main_context_wakeup(nullptr);
}

void GlibMainQueue::postCallback(std::function<void()> callback) {
  tasks_.postCallback(std::move(callback));
  g_main_context_wakeup(nullptr);
}

void GlibMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  context_.serve();
  auto* held = new std::function<void()>(std::move(task));
  // The timeout only moves the task into the FIFO, so holds and the main-thread rule still apply
  // when it is due. The destroy notify frees the pair and the emptied function after the single
  // firing.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<std::pair<GlibMainQueue*, std::function<void()>*>*>(data);
        self->first->post(std::move(*self->second));
        return G_SOURCE_REMOVE;
      },
      new std::pair<GlibMainQueue*, std::function<void()>*>(this, held),
      [](gpointer data) {
        auto* self = static_cast<std::pair<GlibMainQueue*, std::function<void()>*>*>(data);
        delete self->second;
        delete self;
      });
}

bool GlibMainQueue::isMainThread() const {
  // On Linux the thread ID of a process's initial thread equals the process ID.
  return syscall(SYS_gettid) == getpid();
}

void GlibMainQueue::hold() {
  ++holds_;
}

void GlibMainQueue::release() {
  --holds_;
}

// Whoever iterates the default context, only the main thread runs what was queued.
bool GlibMainQueue::canRunTasks() const {
  return holds_ == 0 && !running_ && isMainThread();
}

void GlibMainQueue::runQueuedTasks() {
  // A task that iterates the default context or calls pump() finds canRunTasks() false, so tasks
  // never nest.
  running_ = true;
  tasks_.runQueued();
  running_ = false;
}

void GlibMainQueue::pump() {
  if (!canRunTasks()) return;
  if (context_.mode() == ThreadMode::mainThread) {
    // Keeps our own source quiet while the context is iterated, so platform events are handled
    // first; a delayed task that comes due here is queued and runs in the runQueuedTasks() below.
    running_ = true;
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < kMaxDispatchesPerPump && g_main_context_pending(context); ++i) {
      g_main_context_iteration(context, FALSE);
    }
    running_ = false;
  }
  runQueuedTasks();
}

}  // namespace parlevo
