#include "platform/linux/linux_platform.h"

namespace parlevo {

LinuxPlatform::LinuxPlatform() {
  installPlatform(&platform);
}

LinuxPlatform& linuxPlatform() {
  // Never destroyed: worker threads and host callbacks may outlive static teardown.
  static LinuxPlatform* instance = new LinuxPlatform();
  return *instance;
}

namespace {
// Installed as the library loads, before the host can call in.
[[maybe_unused]] const bool installed = (linuxPlatform(), true);
}  // namespace

}  // namespace parlevo
