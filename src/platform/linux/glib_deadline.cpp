// Bounds a GLib asynchronous call: the wait ends with a cancellation when time is up.
#include "platform/linux/glib_deadline.h"

#include <algorithm>

namespace parlevo {

AttachedSource attachDeadline(GCancellable* cancellable, std::chrono::milliseconds timeout,
                              GMainContext* context) {
  AttachedSource timer(
      g_timeout_source_new(static_cast<guint>(std::max<long long>(0, timeout.count()))));
  g_source_set_callback(
      timer.get(),
      [](gpointer data) -> gboolean {
        g_cancellable_cancel(static_cast<GCancellable*>(data));
        return G_SOURCE_REMOVE;
      },
      cancellable, nullptr);
  g_source_attach(timer.get(), context);
  return timer;
}

}  // namespace parlevo
