#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "recorded_message.h"

namespace parlevo::bench {

// The built plug-in opened with dlopen as a game host opens it, the recording bridge
// in the program's plug-ins folder, and the host's frame loop. Main thread only.
class PluginHost {
 public:
  // Throws when the plug-in, an export or the bridge is missing. `bridge` is the module
  // in the program's plug-ins folder, the one the plug-in will find.
  PluginHost(const char* plugin, const char* bridge);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  void (*facebookInit)(const char* appId) = nullptr;
  void (*facebookShowDialog)(const char* dialog, const char* redirectUrl,
                             const char* params) = nullptr;
  void (*twitterPostImage)(const char* status, const char* pathToImage,
                           const char* authHeader) = nullptr;
  void (*pump)() = nullptr;

  // Pumps, running `eachFrame` after each pump, until `count` messages arrived or the
  // time-out passed; returns what arrived. `frame` is the wait between pumps.
  testing::RecordedMessages pumpForMessages(size_t count, std::chrono::milliseconds timeout,
                                            std::chrono::microseconds frame,
                                            const std::function<void()>& eachFrame = {});
  // Pumps every `frame` for `span`; messages that arrive stay recorded.
  void pumpFor(std::chrono::milliseconds span, std::chrono::microseconds frame);

 private:
  void* plugin_;
  testing::RecordedMessages* messages_;
};

// "host:port" of the emulator the run started (PARLEVO_BENCH_EMULATOR), and its control
// calls, plain HTTP on loopback. Throws when the call fails.
std::string emulatorHost();
std::string emulatorControl(const std::string& method, const std::string& target,
                            const std::string& body = "");

}  // namespace parlevo::bench
