/*
 * Prepares the fakes for one test and installs them as the platform, which the destructor replaces
 * with null. The recorded messages live in the bridge module and outlast each object, so the
 * constructor clears what an earlier test left.
 */
#include "fake_platform.h"

#include <dlfcn.h>

#include <stdexcept>
#include <utility>

namespace parlevo::testing {

namespace {

// Resolved once per process; if the lookup throws, the static stays unset and the next call tries
// again.
RecordedMessages& recorded() {
  // The bridge module is the one the plug-in finds; opening it again gives the same copy.
  static RecordedMessages* messages = [] {
    void* module = dlopen(PARLEVO_TEST_PLUGINS_DIR "/VossMonoBridgeMac.bundle", RTLD_NOW);
    if (module == nullptr) throw std::runtime_error("recording bridge module missing");
    auto entry =
        reinterpret_cast<RecordedMessages* (*)()>(dlsym(module, "parlevoRecordedMessages"));
    return entry();
  }();
  return *messages;
}

}  // namespace

FakePlatform::FakePlatform() {
  modules.pluginsPath = PARLEVO_TEST_PLUGINS_DIR;
  for (const char* name : {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST",
                           "PARLEVO_TWITTER_API_HOST", "PARLEVO_TWITTER_WEB_HOST"}) {
    environment.values[name] = "127.0.0.1:9";
  }
  environment.values["PARLEVO_FACEBOOK_COOKIE_DOMAIN"] = "127.0.0.1";
  recorded().clear();
  installPlatform(&platform);
}

FakePlatform::~FakePlatform() {
  installPlatform(nullptr);
}

RecordedMessages FakePlatform::takeMessages() {
  return std::exchange(recorded(), {});
}

}  // namespace parlevo::testing
