#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Where the two web services live. Each host is a bare host name with an optional
// ":port", from the settings (host/code_settings.h), read afresh for each installed
// platform and each setting made in code.
struct HostSettings {
  std::string graphHost;
  std::string facebookWebHost;
  std::string facebookCookieDomain;
  std::string twitterApiHost;
  std::string twitterWebHost;
};

// Any thread.
HostSettings hostSettings();

// A bare host with an optional port: letters, digits, "-", "." and one ":port".
bool isBareHost(const std::string& value);
inline constexpr char kBareHostValues[] = "not a host name with an optional port";

}  // namespace parlevo
