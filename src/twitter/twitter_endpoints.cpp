/*
 * Builds each address anew from the host settings at the time of the call, with https fixed; the
 * API host serves authorization and upload, the web host the intent pages.
 */
#include "twitter/twitter_endpoints.h"

#include "host/host_settings.h"

namespace parlevo::endpoints {

std::string twitterAuthorize(const std::string& requestToken) {
  // The token is appended unescaped.
  return "https://" + hostSettings().twitterApiHost +
         "/oauth/authorize?oauth_token=" + requestToken;
}

std::string twitterIntentBase() {
  return "https://" + hostSettings().twitterWebHost + "/intent/tweet?";
}

std::string twitterIntentCompletePrefix() {
  return "https://" + hostSettings().twitterWebHost + "/intent/tweet/complete";
}

std::string twitterStatusUpload() {
  return "https://" + hostSettings().twitterApiHost + "/1.1/statuses/update_with_media.json";
}

}  // namespace parlevo::endpoints
