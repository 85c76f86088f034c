/*
 * Checks waits on a GLib main context that end when a condition holds or a deadline passes, and
 * answers handed over from other threads. A BoundedWait runs its context inside until() or
 * answer() and cancels its cancellable at the deadline. A HandedAnswer is tied to that context, so
 * that giving a value wakes the wait.
 */
#include "platform/linux/bounded_wait.h"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

namespace parlevo {
namespace {

using namespace std::chrono_literals;

// A read of a pipe that nobody writes: it answers only when cancelled.
class SilentPipe {
 public:
  SilentPipe() {
    EXPECT_EQ(pipe(fds_), 0);
    // TRUE makes the stream the owner of the read end, so the destructor closes only the write
    // end.
    stream_.reset(g_unix_input_stream_new(fds_[0], TRUE));
  }
  // The write end has to stay open until now: closing it earlier would end the read with end of
  // file instead of leaving it pending.
  ~SilentPipe() { close(fds_[1]); }
  GInputStream* stream() const { return stream_.get(); }

 private:
  int fds_[2] = {-1, -1};
  GObjectPtr<GInputStream> stream_;
};

// Attaches to the thread's default context, as an asynchronous GLib call does.
void raiseOnThreadDefault(bool* flag) {
  GSource* idle = g_idle_source_new();
  g_source_set_callback(
      idle,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      flag, nullptr);
  g_source_attach(idle, g_main_context_get_thread_default());
  // Attaching took a reference of its own, so the source lives on until its callback removes it.
  g_source_unref(idle);
}

TEST(BoundedWait, APrivateContextIsTheThreadsDefaultForTheWaitOnly) {
  ASSERT_EQ(g_main_context_get_thread_default(), nullptr);
  bool done = false;
  {
    BoundedWait wait(10s);
    EXPECT_EQ(g_main_context_get_thread_default(), wait.context());
    raiseOnThreadDefault(&done);
    EXPECT_TRUE(wait.until([&] { return done; }));
    EXPECT_FALSE(g_cancellable_is_cancelled(wait.cancellable()));
  }
  EXPECT_EQ(g_main_context_get_thread_default(), nullptr);
  // Nothing of it reached the default context.
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

TEST(BoundedWait, GivesUpAtTheDeadlineWithItsCancellableCancelled) {
  const auto start = std::chrono::steady_clock::now();
  BoundedWait wait(50ms);
  EXPECT_FALSE(wait.until([] { return false; }));
  EXPECT_TRUE(g_cancellable_is_cancelled(wait.cancellable()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(BoundedWait, AStepThatNeverAnswersAnswersCancelledAtTheDeadline) {
  SilentPipe pipe;
  // The pending read holds this address, so the byte must outlive it; answer() comes back only
  // with the read's result, even past the deadline.
  char byte = 0;
  BoundedWait wait(50ms);
  g_autoptr(GAsyncResult) result =
      wait.answer([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
        g_input_stream_read_async(pipe.stream(), &byte, 1, G_PRIORITY_DEFAULT, c, cb, d);
      });
  ASSERT_NE(result, nullptr);
  g_autoptr(GError) error = nullptr;
  EXPECT_EQ(g_input_stream_read_finish(pipe.stream(), result, &error), -1);
  EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
}

TEST(BoundedWait, OnTheDefaultContextItRunsWhatThatContextHolds) {
  bool done = false;
  // This form pushes no private context. The thread default stays null, which GLib takes as the
  // global default context, the one this wait runs.
  BoundedWait wait(g_main_context_default(), 10s);
  raiseOnThreadDefault(&done);
  EXPECT_TRUE(wait.until([&] { return done; }));
}

TEST(HandedAnswer, AnAnswerFromAnotherThreadEndsTheWait) {
  BoundedWait wait(10s);
  auto answer = std::make_shared<HandedAnswer<int>>(wait.context());
  std::thread giver([answer] {
    // The pause gives the wait time to block first, so that give() has to wake it.
    std::this_thread::sleep_for(20ms);
    answer->give(7);
  });
  EXPECT_TRUE(wait.until([&] { return answer->value().has_value(); }));
  giver.join();
  EXPECT_EQ(answer->value(), 7);
  EXPECT_FALSE(g_cancellable_is_cancelled(wait.cancellable()));
}

TEST(HandedAnswer, AnAnswerAfterTheWaitGaveUpGoesNowhere) {
  std::shared_ptr<HandedAnswer<int>> answer;
  {
    BoundedWait wait(20ms);
    answer = std::make_shared<HandedAnswer<int>>(wait.context());
    EXPECT_FALSE(wait.until([&] { return answer->value().has_value(); }));
  }
  // The wait and its context pointer's owner are gone by now; the shared answer must still take
  // the value.
  std::thread([answer] { answer->give(7); }).join();
  EXPECT_EQ(answer->value(), 7);
}

}  // namespace
}  // namespace parlevo
