#pragma once

#include <cstdint>
#include <optional>

#include "recorded_message.h"

namespace parlevo::bench {

// The built plug-in opened with dlopen and driven as a game host drives a login, with
// the recording bridge in this program's player plug-ins folder. Main thread.
class LoginHost {
 public:
  // Gives this process an application name of its own, so nothing from an earlier run
  // (token, cookies, web data) is found. Throws when the plug-in or the bridge is missing.
  LoginHost();
  LoginHost(const LoginHost&) = delete;
  LoginHost& operator=(const LoginHost&) = delete;

  void init(const char* appId) { init_(appId); }
  void login(const char* permissions, bool force) { login_(permissions, force ? 1 : 0); }
  void pump() { pump_(); }

  // The first message delivered so far, taken out of the record; empty when none yet.
  std::optional<testing::RecordedMessage> takeMessage();

 private:
  template <class F>
  void bind(F& f, const char* name);

  void* plugin_ = nullptr;
  testing::RecordedMessages* delivered_ = nullptr;
  void (*init_)(const char*) = nullptr;
  void (*login_)(const char*, int32_t) = nullptr;
  void (*pump_)() = nullptr;
};

}  // namespace parlevo::bench
