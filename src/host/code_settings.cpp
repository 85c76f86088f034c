/*
 * Holds the settings made in code in one map behind a mutex, and lets the environment win over
 * them on reading. Setting and reading both first drop values left from an earlier platform, so no
 * separate reset is needed when the platform changes.
 */
#include "host/code_settings.h"

#include <map>
#include <mutex>

#include "platform/platform.h"

namespace parlevo {

namespace {

struct Store {
  std::mutex mutex;
  unsigned platform = 0;
  unsigned changes = 0;
  std::map<std::string, std::string> values;

  // Caller holds the mutex.
  void forgetOtherPlatforms() {
    if (platform == platformGeneration()) return;
    platform = platformGeneration();
    values.clear();
  }
};

// Never destroyed: the detached usage-report worker may read it during exit.
Store& store() {
  static Store* instance = new Store();
  return *instance;
}

}  // namespace

void setCodeSetting(const std::string& name, const std::optional<std::string>& value) {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.forgetOtherPlatforms();
  if (value) {
    s.values[name] = *value;
  } else {
    s.values.erase(name);
  }
  // Counted even when the value stays the same; environmentCache takes the count before it reads,
  // so a change made during its read causes another read next time.
  ++s.changes;
}

unsigned codeSettingsChanges() {
  Store& s = store();
  std::lock_guard lock(s.mutex);
  return s.changes;
}

std::optional<std::string> settingValue(const Environment& environment, const std::string& name) {
  std::optional<std::string> fromEnvironment = environment.get(name);
  if (fromEnvironment && !fromEnvironment->empty()) return fromEnvironment;
  Store& s = store();
  std::lock_guard lock(s.mutex);
  s.forgetOtherPlatforms();
  auto found = s.values.find(name);
  if (found == s.values.end()) return std::nullopt;
  return found->second;
}

}  // namespace parlevo
