// Decides the thread mode from what the host has started. Does not start a thread.
#include "platform/linux/thread_mode.h"

#include <dlfcn.h>
#include <glib.h>

namespace parlevo {

ThreadMode chooseThreadMode(const ThreadModeFacts& facts) {
  // GTK stays on the thread that started it, and a context that another thread holds
  // cannot become the UI thread's.
  if (facts.hostStartedGtk || facts.contextOwnedByCaller || facts.contextOwnedByAnotherThread) {
    return ThreadMode::mainThread;
  }
  return ThreadMode::uiThread;
}

ThreadModeFacts observeThreadModeFacts() {
  ThreadModeFacts facts;
  using DisplayGetter = void* (*)();
  if (auto getDisplay =
          reinterpret_cast<DisplayGetter>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"))) {
    facts.hostStartedGtk = getDisplay() != nullptr;
  }
  GMainContext* context = g_main_context_default();
  if (g_main_context_is_owner(context)) {
    facts.contextOwnedByCaller = true;
  } else if (g_main_context_acquire(context)) {
    g_main_context_release(context);
  } else {
    facts.contextOwnedByAnotherThread = true;
  }
  return facts;
}

}  // namespace parlevo
