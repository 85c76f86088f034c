/*
 * Turns the login settings' texts into typed values. agentSettings goes through environmentCache,
 * which calls readAgentSettings when its copy is out of date; that passes each name with its
 * parser and default to setting, which fetches the text and falls back where the parser refuses
 * it. The parsers hold no state, so they can check a value apart from any reading.
 */
#include "host/agent_settings.h"

#include <cctype>
#include <optional>
#include <string>

#include "host/code_settings.h"
#include "host/environment_cache.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// A whole number from 0 to `maximum` in plain decimal digits.
std::optional<long> wholeNumber(const std::string& text, long maximum) {
  // Nine digits at most, so that the sum below cannot overflow even a 32-bit long. Leading zeros
  // count towards the length: "080" is 80, but "0000000080" is refused.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maximum) return std::nullopt;
  return value;
}

// The value of the named setting read by `parse`, else `fallback`, with one line for a
// value that is there but not allowed.
template <typename T, typename Parse>
T setting(const Environment& environment, const char* name, Parse parse, const char* allowed,
          T fallback) {
  std::string text = settingValue(environment, name).value_or("");
  if (text.empty()) return fallback;
  if (auto value = parse(text)) return *value;
  // Names the setting and the rule but not the value, since the client token passes through here
  // too.
  logLine("ignoring %@: %@", {name, allowed});
  return fallback;
}

AgentSettings readAgentSettings(const Environment& environment) {
  AgentSettings settings;
  // Each fallback is the member's own initial value, so the defaults are stated only in the
  // struct.
  settings.agent = setting(environment, "PARLEVO_LOGIN_AGENT", loginAgentValue, kLoginAgentValues,
                           settings.agent);
  settings.loopbackPort = setting(environment, "PARLEVO_LOOPBACK_PORT", loopbackPortValue,
                                  kLoopbackPortValues, settings.loopbackPort);
  settings.browserTimeout = setting(environment, "PARLEVO_BROWSER_TIMEOUT", browserTimeoutValue,
                                    kBrowserTimeoutValues, settings.browserTimeout);
  settings.facebookClientToken = setting(
      environment, "PARLEVO_FACEBOOK_CLIENT_TOKEN",
      [](const std::string& text) {
        return isClientTokenValue(text) ? std::optional(text) : std::nullopt;
      },
      kClientTokenValues, std::string());
  return settings;
}

}  // namespace

std::optional<LoginAgent> loginAgentValue(const std::string& text) {
  // Matched exactly, so "Browser" is refused. Automatic has no text: it is what remains when
  // nothing valid is set.
  if (text == "window") return LoginAgent::Window;
  if (text == "browser") return LoginAgent::Browser;
  if (text == "device") return LoginAgent::Device;
  return std::nullopt;
}

std::optional<int> loopbackPortValue(const std::string& text) {
  if (std::optional<long> value = wholeNumber(text, 65535)) return static_cast<int>(*value);
  return std::nullopt;
}

std::optional<std::chrono::seconds> browserTimeoutValue(const std::string& text) {
  std::optional<long> seconds = wholeNumber(text, 86400);
  // wholeNumber accepts "0", which would leave no time to wait, so it is refused here.
  if (!seconds || *seconds == 0) return std::nullopt;
  return std::chrono::seconds(*seconds);
}

bool isClientTokenValue(const std::string& text) {
  if (text.empty() || text.size() > 256) return false;
  for (char c : text) {
    // The cast matters: std::isalnum is undefined for negative values, which a plain char outside
    // ASCII can have.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

AgentSettings agentSettings() {
  return environmentCache<AgentSettings, readAgentSettings>();
}

}  // namespace parlevo
