/*
 * Defaults kept in a map that the test can fill or inspect directly through `entries`.
 */
#pragma once

#include <map>

#include "platform/defaults_store.h"

namespace parlevo::testing {

class FakeDefaultsStore final : public DefaultsStore {
 public:
  std::optional<DefaultsValue> objectForKey(const std::string& key) override {
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
  void setObject(const std::optional<DefaultsValue>& value, const std::string& key) override {
    // An absent value erases the key, so a later objectForKey() returns nullopt rather than an
    // empty value.
    if (value) {
      entries[key] = *value;
    } else {
      entries.erase(key);
    }
  }
  void removeObjectForKey(const std::string& key) override { entries.erase(key); }

  std::map<std::string, DefaultsValue> entries;
};

}  // namespace parlevo::testing
