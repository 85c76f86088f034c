#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Every Facebook address, built from the host settings. Any thread.
namespace endpoints {

// The authorize page, redirecting to the login-success address or to `redirectUri`;
// without a permission text the scope pair is left out.
std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions);
std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions,
                              const std::string& redirectUri);
std::string facebookLoginSuccess();
std::string facebookUiServer();
std::string facebookDialogBase();  // ends in "/dialog/"
std::string facebookUsageReport();
std::string facebookCookieHttp();
std::string facebookCookieHttps();
// Login for devices: where the code is asked for, and where its outcome is polled.
std::string facebookDeviceLogin();
std::string facebookDeviceLoginStatus();

}  // namespace endpoints
}  // namespace parlevo
