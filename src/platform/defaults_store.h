#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace parlevo {

using DefaultsValue = std::variant<std::string, std::chrono::system_clock::time_point>;

// Per-user, per-host-application key-value store of strings and dates, kept across
// runs. Any thread, calls from several threads taking turns. Every change is written
// through at once.
class DefaultsStore {
 public:
  virtual ~DefaultsStore() = default;
  virtual std::optional<DefaultsValue> objectForKey(const std::string& key) = 0;
  // An absent value removes the entry.
  virtual void setObject(const std::optional<DefaultsValue>& value, const std::string& key) = 0;
  virtual void removeObjectForKey(const std::string& key) = 0;

  // The entry when it holds a string.
  std::optional<std::string> stringForKey(const std::string& key) {
    auto value = objectForKey(key);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return std::get<std::string>(*value);
  }
};

}  // namespace parlevo
