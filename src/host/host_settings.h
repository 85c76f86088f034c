#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Where the two web services live. Each host is a bare host name with an optional
// ":port", from the environment, read once per installed platform.
struct HostSettings {
  std::string graphHost;
  std::string facebookWebHost;
  std::string facebookCookieDomain;
  std::string twitterApiHost;
  std::string twitterWebHost;
};

// Any thread.
const HostSettings& hostSettings();

// A bare host with an optional port: letters, digits, "-", "." and one ":port".
bool isBareHost(const std::string& value);

}  // namespace parlevo
