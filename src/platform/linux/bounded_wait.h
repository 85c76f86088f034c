#pragma once

#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/linux/glib_ptr.h"

namespace parlevo {

// How a synchronous call waits for a service: it iterates one main context until its
// answer is in or one deadline has passed, when the wait's cancellable is cancelled. A
// private context is the thread's default for the wait's life, so that asynchronous
// GLib calls started meanwhile answer there and nothing of the default context runs;
// the default context is iterated as it is, by the thread that iterates it.
class BoundedWait {
 public:
  // On a private context of its own.
  explicit BoundedWait(std::chrono::milliseconds timeout);
  BoundedWait(GMainContext* context, std::chrono::milliseconds timeout);
  ~BoundedWait();
  BoundedWait(const BoundedWait&) = delete;
  BoundedWait& operator=(const BoundedWait&) = delete;

  GMainContext* context() const { return context_; }
  // Cancelled when the deadline passes.
  GCancellable* cancellable() const { return cancellable_.get(); }

  // Iterates until `done()` holds or the deadline has passed; returns `done()`. What the
  // call started stays pending when this gives up on it.
  template <typename Done>
  bool until(Done done) {
    while (!done() && !g_cancellable_is_cancelled(cancellable())) iterate();
    return done();
  }

  // Starts one cancellable GIO step with this wait's cancellable and iterates until it
  // has answered: a step cancelled at the deadline answers too, with an error. Steps
  // of one wait share its deadline. The caller owns the result.
  template <typename Start>
  GAsyncResult* answer(Start start) {
    GAsyncResult* result = nullptr;
    begin(start, &result);
    settle([&] { return result != nullptr; });
    return result;
  }

  // Starts a step as answer() does without waiting for it, so that several run at once:
  // its result lands in `*result`, which the caller settles on and then owns.
  template <typename Start>
  void begin(Start start, GAsyncResult** result) {
    start(cancellable(), &BoundedWait::keepResult, result);
  }

  // Iterates until `done()` holds, the deadline or not: for steps that answer even when
  // cancelled, whose callbacks must not outlive what they write to.
  template <typename Done>
  void settle(Done done) {
    while (!done()) iterate();
  }

 private:
  static void keepResult(GObject*, GAsyncResult* result, gpointer data);
  void iterate();

  MainContextPtr own_;  // null on a context given
  GMainContext* context_;
  bool pushed_;
  GObjectPtr<GCancellable> cancellable_;
  AttachedSource deadline_;
};

// An answer that another thread gives a BoundedWait::until() on `context`: giving it
// wakes that context. Shared by both sides, so that an answer given after the wait has
// given up goes nowhere. Any thread.
template <typename T>
class HandedAnswer {
 public:
  explicit HandedAnswer(GMainContext* context) : context_(g_main_context_ref(context)) {}

  void give(T value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
    }
    g_main_context_wakeup(context_.get());
  }
  std::optional<T> value() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  MainContextPtr context_;
  mutable std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace parlevo
