#include "host/agent_settings.h"

#include <optional>
#include <string>

#include "host/environment_cache.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// A whole number from 0 to `maximum` in plain decimal digits.
std::optional<long> wholeNumber(const std::string& text, long maximum) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maximum) return std::nullopt;
  return value;
}

AgentSettings readAgentSettings(const Environment& environment) {
  AgentSettings settings;
  std::string agent = environment.get("PARLEVO_LOGIN_AGENT").value_or("");
  if (agent == "window") {
    settings.agent = LoginAgent::Window;
  } else if (agent == "browser") {
    settings.agent = LoginAgent::Browser;
  } else if (!agent.empty()) {
    logLine("ignoring PARLEVO_LOGIN_AGENT: neither window nor browser");
  }
  std::string port = environment.get("PARLEVO_LOOPBACK_PORT").value_or("");
  if (std::optional<long> value = wholeNumber(port, 65535)) {
    settings.loopbackPort = static_cast<int>(*value);
  } else if (!port.empty()) {
    logLine("ignoring PARLEVO_LOOPBACK_PORT: not a port number from 0 to 65535");
  }
  std::string timeout = environment.get("PARLEVO_BROWSER_TIMEOUT").value_or("");
  std::optional<long> seconds = wholeNumber(timeout, 86400);
  if (seconds && *seconds > 0) {
    settings.browserTimeout = std::chrono::seconds(*seconds);
  } else if (!timeout.empty()) {
    logLine("ignoring PARLEVO_BROWSER_TIMEOUT: not a whole number of seconds from 1 to 86400");
  }
  return settings;
}

}  // namespace

const AgentSettings& agentSettings() {
  return environmentCache<AgentSettings, readAgentSettings>();
}

}  // namespace parlevo
