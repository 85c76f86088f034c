#pragma once

#include <chrono>

namespace parlevo {

// Which agent runs the logins, dialogs and the tweet intent.
enum class LoginAgent {
  Automatic,  // the embedded window where it can be made, else the desktop's browser
  Window,     // the embedded window only, failing as before where it cannot be made
  Browser,    // the desktop's browser with the answer taken on a loopback address
};

// The loopback port the docs name, which games register with the services.
inline constexpr int kDefaultLoopbackPort = 29517;
inline constexpr std::chrono::seconds kDefaultBrowserTimeout{300};

// From the environment, read once per installed platform: PARLEVO_LOGIN_AGENT
// ("window" or "browser"), PARLEVO_LOOPBACK_PORT (0 takes a free port) and
// PARLEVO_BROWSER_TIMEOUT (whole seconds). An unset or empty variable means the
// default; any other value logs one line and keeps the default.
struct AgentSettings {
  LoginAgent agent = LoginAgent::Automatic;
  int loopbackPort = kDefaultLoopbackPort;
  std::chrono::seconds browserTimeout = kDefaultBrowserTimeout;
};

// Any thread.
const AgentSettings& agentSettings();

}  // namespace parlevo
