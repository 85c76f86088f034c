#include "twitter/twitter_manager.h"

#include <memory>

#include "platform/http_client.h"
#include "platform/platform.h"
#include "support/url_query.h"
#include "twitter/status_upload.h"
#include "twitter/twitter_endpoints.h"
#include "twitter/twitter_intent_web_view_controller.h"
#include "twitter/twitter_login_web_view_controller.h"

namespace parlevo {

TwitterManager& TwitterManager::sharedManager() {
  static auto* manager = new TwitterManager();
  return *manager;
}

void TwitterManager::loginWithRequestToken(const std::optional<std::string>& requestToken) {
  std::make_shared<TwitterLoginWebViewController>()->open(
      650, 450, true, endpoints::twitterAuthorize(requestToken.value_or("")));
}

void TwitterManager::showTwitterWebIntent(const std::optional<std::string>& text,
                                          const std::optional<std::string>& url) {
  // Query-value escaping, so "&", "=", "+" and "#" in the text stay part of it.
  std::string address = endpoints::twitterIntentBase();
  if (text) address += "text=" + urlEncodeValue(*text);
  if (url) address += (text ? "&url=" : "url=") + urlEncodeValue(*url);
  std::make_shared<TwitterIntentWebViewController>()->open(550, 420, true, address);
}

void TwitterManager::postStatusUpdate(const std::optional<std::string>& status,
                                      const std::string& pathToImage,
                                      const std::optional<std::string>& authHeader) {
  HttpRequest request =
      statusUploadRequest(status.value_or(""), pathToImage, authHeader.value_or(""));
  // Failing to start means no callback, and so nothing to report.
  platform().http->sendAsynchronous(std::move(request), std::make_shared<StatusUpload>());
}

}  // namespace parlevo
