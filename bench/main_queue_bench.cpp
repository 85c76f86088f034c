// Main-queue post-to-delivery throughput against the same work posted with g_idle_add,
// both delivered by iterating the default main context on this thread.
#include <benchmark/benchmark.h>
#include <glib.h>

#include "platform/linux/default_context.h"
#include "platform/linux/glib_main_queue.h"

namespace {

constexpr int kTasks = 1000;

void ours(benchmark::State& state) {
  // Declared before the queue that uses it, so it is destroyed after it.
  parlevo::DefaultContext context(parlevo::ThreadMode::mainThread);
  parlevo::GlibMainQueue queue(context);
  for (auto _ : state) {
    int delivered = 0;
    // The tasks hold a reference to a local of this iteration, so all must have run before it
    // ends; the check below reports any shortfall as an error.
    for (int i = 0; i < kTasks; ++i) queue.post([&delivered] { ++delivered; });
    queue.pump();
    if (delivered != kTasks) state.SkipWithError("pump left tasks behind");
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

void idle(benchmark::State& state) {
  for (auto _ : state) {
    int delivered = 0;
    for (int i = 0; i < kTasks; ++i) {
      // Each source removes itself after one run, so the count reaches exactly kTasks.
      g_idle_add(
          [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_REMOVE;
          },
          &delivered);
    }
    while (delivered < kTasks) g_main_context_iteration(nullptr, FALSE);
  }
  // Counts tasks rather than iterations: 1000 for each pass, as in the other benchmark.
  state.SetItemsProcessed(state.iterations() * kTasks);
}

}  // namespace

BENCHMARK(ours)->Name("main_queue/1000_tasks/parlevo");
BENCHMARK(idle)->Name("main_queue/1000_tasks/g_idle_add");
