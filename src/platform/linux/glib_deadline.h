#pragma once

#include <gio/gio.h>

#include <chrono>

#include "platform/linux/glib_ptr.h"

namespace parlevo {

// A source attached to `context` that cancels `cancellable` once `timeout` has passed;
// a negative time-out counts as none left. The source is destroyed with the pointer;
// `cancellable` must outlive it.
AttachedSource attachDeadline(GCancellable* cancellable, std::chrono::milliseconds timeout,
                              GMainContext* context);

}  // namespace parlevo
