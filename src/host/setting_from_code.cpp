#include "host/setting_from_code.h"

#include "host/agent_settings.h"
#include "host/code_settings.h"
#include "host/host_settings.h"
#include "support/log_line.h"
#include "support/utf8.h"

namespace parlevo {

namespace {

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
  logLine("_parlevoSetSetting ignoring %@: not a setting of the plug-in", {name});
}

}  // namespace parlevo
