#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace parlevo {

// Which agent runs the logins, dialogs and the tweet intent.
enum class LoginAgent {
  Automatic,  // the embedded window where it can be made, else the device login for the
              // Facebook login when a client token is set, else the desktop's browser
  Window,     // the embedded window only, failing as before where it cannot be made
  Browser,    // the desktop's browser with the answer taken on a loopback address
  Device,     // the Facebook login by a code the user enters on any device; the other
              // flows choose as Automatic does
};

// The loopback port the docs name, which games register with the services.
inline constexpr int kDefaultLoopbackPort = 29517;
inline constexpr std::chrono::seconds kDefaultBrowserTimeout{300};

// From the settings (host/code_settings.h), read afresh for each installed platform and
// each setting made in code: PARLEVO_LOGIN_AGENT ("window", "browser" or "device"),
// PARLEVO_LOOPBACK_PORT (0 takes a free port), PARLEVO_BROWSER_TIMEOUT (whole seconds)
// and PARLEVO_FACEBOOK_CLIENT_TOKEN. An unset or empty value means the default; any
// other value than those allowed logs one line and keeps the default.
struct AgentSettings {
  LoginAgent agent = LoginAgent::Automatic;
  int loopbackPort = kDefaultLoopbackPort;
  std::chrono::seconds browserTimeout = kDefaultBrowserTimeout;
  std::string facebookClientToken;  // empty: none; never logged
};

// Any thread.
AgentSettings agentSettings();

// Each setting's reading of a value that is not empty, or none where the value is not
// allowed, with the text that says what is. Any thread.
std::optional<LoginAgent> loginAgentValue(const std::string& text);
inline constexpr char kLoginAgentValues[] = "neither window, browser nor device";
std::optional<int> loopbackPortValue(const std::string& text);
inline constexpr char kLoopbackPortValues[] = "not a port number from 0 to 65535";
std::optional<std::chrono::seconds> browserTimeoutValue(const std::string& text);
inline constexpr char kBrowserTimeoutValues[] = "not a whole number of seconds from 1 to 86400";
bool isClientTokenValue(const std::string& text);
inline constexpr char kClientTokenValues[] =
    "not a client token: up to 256 letters, digits, '-' or '_'";

}  // namespace parlevo
