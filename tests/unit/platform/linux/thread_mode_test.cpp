#include "platform/linux/thread_mode.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace parlevo {
namespace {

TEST(ThreadModeTest, TheUiThreadOnlyWhereNothingElseRunsGtkOrTheDefaultContext) {
  struct Case {
    const char* host;
    ThreadModeFacts facts;
    ThreadMode mode;
  } cases[] = {
      {"neither (a player, our own hosts)", {}, ThreadMode::uiThread},
      {"GTK already started by the host", {.hostStartedGtk = true}, ThreadMode::mainThread},
      {"default context iterated by the caller",
       {.contextOwnedByCaller = true},
       ThreadMode::mainThread},
      {"default context owned by another thread",
       {.contextOwnedByAnotherThread = true},
       ThreadMode::mainThread},
  };
  for (const Case& c : cases) EXPECT_EQ(chooseThreadMode(c.facts), c.mode) << c.host;
}

TEST(ThreadModeTest, ObservesWhoOwnsTheDefaultContext) {
  ThreadModeFacts none = observeThreadModeFacts();
  EXPECT_FALSE(none.hostStartedGtk);  // this process has no GDK
  EXPECT_FALSE(none.contextOwnedByCaller);
  EXPECT_FALSE(none.contextOwnedByAnotherThread);

  GMainContext* context = g_main_context_default();
  ASSERT_TRUE(g_main_context_acquire(context));
  EXPECT_TRUE(observeThreadModeFacts().contextOwnedByCaller);
  g_main_context_release(context);

  std::atomic<bool> held{false}, done{false};
  std::thread other([&] {
    g_main_context_acquire(context);
    held = true;
    while (!done) std::this_thread::yield();
    g_main_context_release(context);
  });
  while (!held) std::this_thread::yield();
  EXPECT_TRUE(observeThreadModeFacts().contextOwnedByAnotherThread);
  done = true;
  other.join();
}

}  // namespace
}  // namespace parlevo
