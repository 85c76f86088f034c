#pragma once

#include <mutex>

#include "platform/environment.h"
#include "platform/platform.h"

namespace parlevo {

// The value `read` makes of the installed platform's environment: read once, and
// afresh for each later platform, so that a test's fake environment is read anew.
// Never destroyed: the detached usage-report worker may read it while the process
// runs its exit handlers. Any thread.
template <typename T, T (*read)(const Environment&)>
const T& environmentCache() {
  struct Cache {
    std::mutex mutex;
    unsigned readFor = 0;
    T value;
  };
  static Cache* cache = new Cache();
  std::lock_guard lock(cache->mutex);
  if (cache->readFor != platformGeneration()) {
    cache->value = read(*platform().environment);
    cache->readFor = platformGeneration();
  }
  return cache->value;
}

}  // namespace parlevo
