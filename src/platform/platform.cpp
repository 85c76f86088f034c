#include "platform/platform.h"

#include <atomic>
#include <cstdlib>

namespace parlevo {

namespace {
Platform* installed = nullptr;
std::atomic<unsigned> generation{0};
}  // namespace

Platform& platform() {
  if (installed == nullptr) std::abort();  // a back end always installs one first
  return *installed;
}

void installPlatform(Platform* platform) {
  installed = platform;
  ++generation;
}

unsigned platformGeneration() {
  return generation;
}

}  // namespace parlevo
