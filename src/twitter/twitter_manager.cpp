#include "twitter/twitter_manager.h"

#include <memory>

#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "support/url_query.h"
#include "twitter/status_upload.h"
#include "twitter/twitter_endpoints.h"
#include "twitter/twitter_intent_web_view_controller.h"
#include "twitter/twitter_login_web_view_controller.h"
#include "web/open_windows.h"

namespace parlevo {

namespace {

// Opens a window of the given size for `controller`, keeping its origin, and loads
// `url`; without a window, sends `failureMethod` with the reason instead.
void openWindow(const std::shared_ptr<BrowserWindowOwner>& controller, double width, double height,
                const std::string& url, const char* failureMethod) {
  BrowserWindowLoad load = OpenWindows::shared().open(controller);
  if (!load.window) {
    queueHostMessage(messages::twitter::kReceiver, failureMethod, load.error);
    return;
  }
  Rect frame = load.window->frame();
  frame.width = width;
  frame.height = height;
  load.window->setFrame(frame, true, true);
  load.window->load(url);
}

}  // namespace

TwitterManager& TwitterManager::sharedManager() {
  static auto* manager = new TwitterManager();
  return *manager;
}

void TwitterManager::loginWithRequestToken(const std::optional<std::string>& requestToken) {
  openWindow(std::make_shared<TwitterLoginWebViewController>(), 650, 450,
             endpoints::twitterAuthorize(requestToken.value_or("")),
             messages::twitter::kLoginFailed);
}

void TwitterManager::showTwitterWebIntent(const std::optional<std::string>& text,
                                          const std::optional<std::string>& url) {
  // Query-value escaping, so "&", "=", "+" and "#" in the text stay part of it.
  std::string address = endpoints::twitterIntentBase();
  if (text) address += "text=" + urlEncodeValue(*text);
  if (url) address += (text ? "&url=" : "url=") + urlEncodeValue(*url);
  openWindow(std::make_shared<TwitterIntentWebViewController>(), 550, 420, address,
             messages::twitter::kWebIntentCanceled);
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
