#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_browser.h"

namespace parlevo::testing {

// Records each address handed over; the test ends a hand-over when it likes, playing
// xdg-open's exit.
class FakeSystemBrowser final : public SystemBrowser {
 public:
  void open(const std::string& url,
            std::function<void(std::optional<std::string>)> handedOver) override {
    urls.push_back(url);
    pending.push_back(std::move(handedOver));
  }

  // The oldest pending hand-over ends: taken (no text) or failed.
  void handOver(std::optional<std::string> failure = std::nullopt) {
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(std::move(failure));
  }

  std::vector<std::string> urls;
  std::vector<std::function<void(std::optional<std::string>)>> pending;
};

}  // namespace parlevo::testing
