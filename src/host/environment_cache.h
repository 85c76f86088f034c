#pragma once

#include <mutex>

#include "host/code_settings.h"
#include "platform/environment.h"
#include "platform/platform.h"

namespace parlevo {

// The value `read` makes of the installed platform's environment and the settings
// made in code: read once, and afresh for each later platform and after each setting
// made in code, so that the next flow sees it. A copy, since another thread may read
// afresh meanwhile. Never destroyed: the detached usage-report worker may read it
// while the process runs its exit handlers. Any thread.
template <typename T, T (*read)(const Environment&)>
T environmentCache() {
  struct Cache {
    std::mutex mutex;
    unsigned readFor = 0;
    unsigned changesSeen = 0;
    T value;
  };
  static Cache* cache = new Cache();
  std::lock_guard lock(cache->mutex);
  const unsigned changes = codeSettingsChanges();
  if (cache->readFor != platformGeneration() || cache->changesSeen != changes) {
    cache->value = read(*platform().environment);
    cache->readFor = platformGeneration();
    cache->changesSeen = changes;
  }
  return cache->value;
}

}  // namespace parlevo
