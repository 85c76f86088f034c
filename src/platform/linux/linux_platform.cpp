#include "platform/linux/linux_platform.h"

namespace parlevo {

LinuxPlatform::LinuxPlatform() {
  platform.mainQueue = &mainQueue;
  platform.backgroundQueue = &backgroundQueue;
  platform.log = &log;
  platform.modules = &modules;
  platform.environment = &environment;
  platform.clock = &clock;
  platform.files = &files;
  platform.defaults = &defaults;
  platform.credentials = &credentials;
  platform.http = &http;
  platform.windows = &windows;
  platform.cookies = &windows;
  platform.accounts = &accounts;
  platform.shares = &shares;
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
