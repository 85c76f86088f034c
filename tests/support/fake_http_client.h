/*
 * Requests pile up in `exchanges` under a mutex, in the order sent, and nothing goes out on the
 * network. take() hands the batch to the test and leaves the list empty.
 */
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/http_client.h"

namespace parlevo::testing {

// Keeps every request; the test answers asynchronous ones through their delegate.
class FakeHttpClient final : public HttpClient {
 public:
  struct Exchange {
    HttpRequest request;
    std::shared_ptr<HttpConnectionDelegate> delegate;  // null for synchronous sends
  };

  // Returns without waiting; the timeout is only recorded.
  void sendSynchronous(const HttpRequest& request, std::chrono::milliseconds timeout) override {
    std::lock_guard lock(mutex_);
    synchronousTimeouts.push_back(timeout);
    exchanges.push_back({request, nullptr});
  }
  bool sendAsynchronous(HttpRequest request,
                        std::shared_ptr<HttpConnectionDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    // A refused request is not recorded and its delegate is dropped, so `exchanges` holds just the
    // asynchronous requests that started.
    if (!canStart) return false;
    exchanges.push_back({std::move(request), std::move(delegate)});
    return true;
  }
  std::vector<Exchange> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(exchanges, {});
  }

  bool canStart = true;
  std::vector<Exchange> exchanges;
  std::vector<std::chrono::milliseconds> synchronousTimeouts;

 private:
  std::mutex mutex_;
};

}  // namespace parlevo::testing
