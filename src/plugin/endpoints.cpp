/*
 * Builds each web address by joining a fixed path to a host read from hostSettings() at the time
 * of the call; nothing is cached here. Arguments go into the text exactly as given, without
 * percent-encoding, so a value with reserved characters must be encoded beforehand.
 */
#include "plugin/endpoints.h"

#include "plugin/host_settings.h"

namespace parlevo::endpoints {

std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions) {
  std::string url = "https://" + hostSettings().graphHost + "/oauth/authorize?client_id=" + appId +
                    "&redirect_uri=" + facebookLoginSuccess();
  // A present but empty permission text still adds "&scope=" with nothing after it; only an absent
  // one leaves the pair out.
  if (permissions) url += "&scope=" + *permissions;
  return url + "&type=user_agent&display=popup";
}

std::string facebookLoginSuccess() {
  return "http://" + hostSettings().facebookWebHost + "/connect/login_success.html";
}

std::string facebookUiServer() {
  return "http://" + hostSettings().facebookWebHost + "/connect/uiserver.php";
}

std::string facebookDialogBase() { return "https://" + hostSettings().facebookWebHost + "/dialog/"; }

std::string facebookUsageReport() {
  return "https://" + hostSettings().facebookWebHost + "/impression.php";
}

std::string facebookCookieHttp() { return "http://" + hostSettings().facebookCookieDomain; }

std::string facebookCookieHttps() { return "https://" + hostSettings().facebookCookieDomain; }

std::string twitterAuthorize(const std::string& requestToken) {
  return "https://" + hostSettings().twitterApiHost + "/oauth/authorize?oauth_token=" + requestToken;
}

std::string twitterIntentBase() { return "https://" + hostSettings().twitterWebHost + "/intent/tweet?"; }

// TwitterIntentWebViewController compares this as a prefix, so an address with a query after
// "complete" still counts as completion.
std::string twitterIntentCompletePrefix() {
  return "https://" + hostSettings().twitterWebHost + "/intent/tweet/complete";
}

std::string twitterStatusUpload() {
  return "https://" + hostSettings().twitterApiHost + "/1.1/statuses/update_with_media.json";
}

}  // namespace parlevo::endpoints
