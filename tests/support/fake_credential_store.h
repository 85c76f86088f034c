#pragma once

#include <map>
#include <utility>

#include "platform/credential_store.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo::testing {

class FakeCredentialStore final : public CredentialStore {
 public:
  bool store(const std::string& name, const std::string& secret) override {
    if (!available) return false;
    items[name] = secret;
    return true;
  }
  // The item is written, or not, when the main queue runs the completion: the test
  // decides what happens meanwhile.
  void storeAsync(const std::string& name, std::string secret,
                  std::function<void(bool stored)> done) override {
    ++asyncStores;
    platform().mainQueue->post([this, name, secret = std::move(secret), done = std::move(done)] {
      done(store(name, secret));
    });
  }
  std::optional<std::string> lookup(const std::string& name) override {
    if (!available) return std::nullopt;
    auto it = items.find(name);
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  void remove(const std::string& name) override {
    if (available) items.erase(name);
  }

  bool available = true;  // false plays a missing or locked service
  std::map<std::string, std::string> items;
  int asyncStores = 0;
};

}  // namespace parlevo::testing
