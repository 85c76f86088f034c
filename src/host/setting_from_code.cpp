#include "host/setting_from_code.h"

#include <string_view>

#include "host/agent_settings.h"
#include "host/code_settings.h"
#include "host/host_settings.h"
#include "support/log_line.h"
#include "support/utf8.h"

namespace parlevo {

namespace {

// PARLEVO_ and capitals, digits or "_", as every setting's name is.
bool looksLikeSettingName(const std::string& name) {
  constexpr std::string_view kPrefix = "PARLEVO_";
  if (name.size() > 64 || name.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  for (char c : name) {
    if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

struct Rule {
  const char* name;
  bool (*allows)(const std::string& value);
  const char* allowed;
};

// PARLEVO_EXTRA_CA_FILE stays the environment's: extra trust anchors are a tester's
// choice for the emulator, and a game that set them would widen every player's trust.
const Rule kRules[] = {
    {"PARLEVO_LOGIN_AGENT", [](const std::string& v) { return loginAgentValue(v).has_value(); },
     kLoginAgentValues},
    {"PARLEVO_LOOPBACK_PORT", [](const std::string& v) { return loopbackPortValue(v).has_value(); },
     kLoopbackPortValues},
    {"PARLEVO_BROWSER_TIMEOUT",
     [](const std::string& v) { return browserTimeoutValue(v).has_value(); },
     kBrowserTimeoutValues},
    {"PARLEVO_FACEBOOK_CLIENT_TOKEN", isClientTokenValue, kClientTokenValues},
    {"PARLEVO_GRAPH_HOST", isBareHost, kBareHostValues},
    {"PARLEVO_FACEBOOK_WEB_HOST", isBareHost, kBareHostValues},
    {"PARLEVO_FACEBOOK_COOKIE_DOMAIN", isBareHost, kBareHostValues},
    {"PARLEVO_TWITTER_API_HOST", isBareHost, kBareHostValues},
    {"PARLEVO_TWITTER_WEB_HOST", isBareHost, kBareHostValues},
};

}  // namespace

void setSettingFromCode(const std::string& name, const std::optional<std::string>& value) {
  for (const Rule& rule : kRules) {
    if (name != rule.name) continue;
    // The empty value means the default, as in the environment.
    if (!value || value->empty()) {
      setCodeSetting(name, std::nullopt);
    } else if (!isValidUtf8(*value)) {
      logLine("_parlevoSetSetting ignoring %@: not UTF-8", {name});
    } else if (!rule.allows(*value)) {
      logLine("_parlevoSetSetting ignoring %@: %@", {name, rule.allowed});
    } else {
      setCodeSetting(name, value);
    }
    return;
  }
  // Only a name that looks like one is told: arguments swapped would log the value.
  if (looksLikeSettingName(name)) {
    logLine("_parlevoSetSetting ignoring %@: not a setting of the plug-in", {name});
  } else {
    logLine("_parlevoSetSetting ignoring a name that is not a setting of the plug-in");
  }
}

}  // namespace parlevo
