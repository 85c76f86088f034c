// Bounds a synchronous call on GLib: one deadline source per wait, at a priority above
// what the awaited service dispatches, so that a busy context still ends the wait.
#include "platform/linux/bounded_wait.h"

#include <algorithm>

namespace parlevo {

BoundedWait::BoundedWait(std::chrono::milliseconds timeout)
    : BoundedWait(g_main_context_new(), timeout) {
  own_.reset(context_);
}

BoundedWait::BoundedWait(GMainContext* context, std::chrono::milliseconds timeout)
    : context_(context),
      pushed_(context != g_main_context_default()),
      cancellable_(g_cancellable_new()),
      deadline_(g_timeout_source_new(static_cast<guint>(std::max<long long>(0, timeout.count())))) {
  if (pushed_) g_main_context_push_thread_default(context_);
  g_source_set_priority(deadline_.get(), G_PRIORITY_HIGH);
  g_source_set_callback(
      deadline_.get(),
      [](gpointer cancellable) -> gboolean {
        g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
        return G_SOURCE_REMOVE;
      },
      cancellable_.get(), nullptr);
  g_source_attach(deadline_.get(), context_);
}

BoundedWait::~BoundedWait() {
  deadline_.reset();
  if (pushed_) g_main_context_pop_thread_default(context_);
}

void BoundedWait::keepResult(GObject*, GAsyncResult* result, gpointer data) {
  *static_cast<GAsyncResult**>(data) = G_ASYNC_RESULT(g_object_ref(result));
}

void BoundedWait::iterate() {
  g_main_context_iteration(context_, TRUE);
}

}  // namespace parlevo
