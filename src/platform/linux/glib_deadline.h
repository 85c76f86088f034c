#pragma once

#include <gio/gio.h>

#include <chrono>

namespace parlevo {

// A source attached to `context` that cancels `cancellable` once `timeout` has passed;
// a negative time-out counts as none left. The caller destroys and unrefs the source.
GSource* attachDeadline(GCancellable* cancellable, std::chrono::milliseconds timeout,
                        GMainContext* context);

}  // namespace parlevo
