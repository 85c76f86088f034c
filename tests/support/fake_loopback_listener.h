#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/loopback_listener.h"

namespace parlevo::testing {

// Servers the test sends requests to, as a browser would; the handler answers inside
// request(), on the test's (main) thread.
class FakeLoopbackListener final : public LoopbackListener {
 public:
  // The port a request for a free one gets.
  static constexpr int kFreePort = 49152;

  LoopbackListen listen(int port, LoopbackHandler handler) override {
    ports.push_back(port);
    if (failure) return {nullptr, *failure};
    auto open = std::make_shared<Open>(Open{std::move(handler), port == 0 ? kFreePort : port});
    open_ = open;
    return {std::make_unique<Server>(open), {}};
  }

  bool listening() const { return !open_.expired(); }

  // Absent when nothing listens.
  std::optional<LoopbackAnswer> request(const LoopbackRequest& request) {
    std::shared_ptr<Open> open = open_.lock();
    if (!open) return std::nullopt;
    return open->handler(request);
  }

  // A browser's GET of an address "http://HOST/PATH" (no query) on this listener.
  std::optional<LoopbackAnswer> get(const std::string& address) {
    const size_t path = address.find('/', 7);
    return request({"GET", address.substr(7, path - 7), address.substr(path), "", ""});
  }

  // Where the one-time address the browser was handed sends it; empty when refused.
  std::string follow(const std::string& address) {
    std::optional<LoopbackAnswer> answer = get(address);
    return answer && answer->status == 303 ? answer->location : "";
  }

  std::vector<int> ports;              // asked for, in order
  std::optional<std::string> failure;  // set: listening fails with this text

 private:
  struct Open {
    LoopbackHandler handler;
    int port;
  };
  class Server final : public LoopbackServer {
   public:
    explicit Server(std::shared_ptr<Open> open) : open_(std::move(open)) {}
    int port() const override { return open_->port; }

   private:
    std::shared_ptr<Open> open_;
  };
  std::weak_ptr<Open> open_;
};

}  // namespace parlevo::testing
