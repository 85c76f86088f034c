/*
 * Reads the web services' host names, replacing any that is unset, empty or malformed with its
 * built-in default. hostSettings answers from environmentCache, which runs readHostSettings when
 * the platform or a setting made in code has changed.
 */
#include "host/host_settings.h"

#include <cctype>

#include "host/code_settings.h"
#include "host/environment_cache.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

std::string hostSetting(const Environment& environment, const char* name, const char* fallback) {
  std::optional<std::string> value = settingValue(environment, name);
  if (!value || value->empty()) return fallback;
  if (!isBareHost(*value)) {
    // A path or query in a host setting would change every address built from it.
    logLine("ignoring host setting %@: %@", {name, kBareHostValues});
    return fallback;
  }
  return *value;
}

HostSettings readHostSettings(const Environment& environment) {
  HostSettings settings;
  settings.graphHost = hostSetting(environment, "PARLEVO_GRAPH_HOST", "graph.facebook.com");
  settings.facebookWebHost =
      hostSetting(environment, "PARLEVO_FACEBOOK_WEB_HOST", "www.facebook.com");
  settings.facebookCookieDomain =
      hostSetting(environment, "PARLEVO_FACEBOOK_COOKIE_DOMAIN", "facebook.com");
  settings.twitterApiHost = hostSetting(environment, "PARLEVO_TWITTER_API_HOST", "api.twitter.com");
  settings.twitterWebHost = hostSetting(environment, "PARLEVO_TWITTER_WEB_HOST", "twitter.com");
  return settings;
}

}  // namespace

bool isBareHost(const std::string& value) {
  // Splits at the first colon: "localhost:8080" gives "localhost" and "8080". Without a colon,
  // substr takes the whole text. A second colon lands in the port and fails the digit check.
  size_t colon = value.find(':');
  std::string host = value.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
  }
  if (colon == std::string::npos) return true;
  std::string port = value.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // The checks above keep std::stoi from throwing: one to five digits, at most 99999, which fits
  // an int and is then refused here.
  return std::stoi(port) <= 65535;
}

HostSettings hostSettings() {
  return environmentCache<HostSettings, readHostSettings>();
}

}  // namespace parlevo
