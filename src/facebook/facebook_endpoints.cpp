/*
 * Builds the Facebook addresses by joining a fixed scheme and path to a host taken from the host
 * settings. The settings are read at each call and nothing is kept here, so a caller that needs a
 * steady address must store the result.
 */
#include "facebook/facebook_endpoints.h"

#include "host/host_settings.h"

namespace parlevo::endpoints {

std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions) {
  return facebookAuthorize(appId, permissions, facebookLoginSuccess());
}

std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions,
                              const std::string& redirectUri) {
  // The parts are joined as given: id 12 with permissions a,b yields client_id=12, the redirect
  // address, scope=a,b and then the two fixed pairs.
  std::string url = "https://" + hostSettings().graphHost + "/oauth/authorize?client_id=" + appId +
                    "&redirect_uri=" + redirectUri;
  if (permissions) url += "&scope=" + *permissions;
  return url + "&type=user_agent&display=popup";
}

std::string facebookLoginSuccess() {
  // The login window compares finished pages with this same address, so the default redirect and
  // that check stay in step.
  return "http://" + hostSettings().facebookWebHost + "/connect/login_success.html";
}

std::string facebookUiServer() {
  return "http://" + hostSettings().facebookWebHost + "/connect/uiserver.php";
}

std::string facebookDialogBase() {
  return "https://" + hostSettings().facebookWebHost + "/dialog/";
}

std::string facebookUsageReport() {
  return "https://" + hostSettings().facebookWebHost + "/impression.php";
}

std::string facebookCookieHttp() {
  return "http://" + hostSettings().facebookCookieDomain;
}

std::string facebookCookieHttps() {
  return "https://" + hostSettings().facebookCookieDomain;
}

std::string facebookDeviceLogin() {
  return "https://" + hostSettings().graphHost + "/device/login";
}

std::string facebookDeviceLoginStatus() {
  return "https://" + hostSettings().graphHost + "/device/login_status";
}

}  // namespace parlevo::endpoints
