#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/defaults_store.h"

namespace parlevo {

// The defaults as one JSON file, defaults.json, in the host application's XDG config
// folder. Any thread, one call at a time. Read on first use; every change is written through at
// once by replacing the file atomically. A file that exists but cannot be read is
// never replaced: changes then last for this run only.
class FileDefaultsStore final : public DefaultsStore {
 public:
  std::optional<DefaultsValue> objectForKey(const std::string& key) override;
  void setObject(const std::optional<DefaultsValue>& value, const std::string& key) override;
  void removeObjectForKey(const std::string& key) override;

 private:
  nlohmann::json& entries();
  void erase(const std::string& key);
  void load();
  void save();

  std::mutex mutex_;
  std::string folder_;
  std::optional<nlohmann::json> entries_;
  bool readOnly_ = false;
};

}  // namespace parlevo
