/*
 * An in-memory secret store that counts calls even while `available` is false, when store() fails,
 * lookup() finds nothing and remove() leaves the item in place.
 */
#pragma once

#include <map>
#include <utility>

#include "platform/credential_store.h"

namespace parlevo::testing {

class FakeCredentialStore final : public CredentialStore {
 public:
  bool store(const std::string& name, const std::string& secret) override {
    ++stores;
    // Counted before this check, so a test can see an attempt that was refused.
    if (!available) return false;
    items[name] = secret;
    return true;
  }
  std::optional<std::string> lookup(const std::string& name) override {
    ++lookups;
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
  int stores = 0;
  int lookups = 0;
};

}  // namespace parlevo::testing
