#include "platform/platform.h"

#include <cstdlib>

namespace parlevo {

namespace {
Platform* installed = nullptr;
}

Platform& platform() {
  if (installed == nullptr) std::abort();  // a back end always installs one first
  return *installed;
}

void installPlatform(Platform* platform) { installed = platform; }

}  // namespace parlevo
