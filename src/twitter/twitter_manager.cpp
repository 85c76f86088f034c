/*
 * Turns the Twitter calls into a login window, a tweet intent window or an image upload, and
 * queues the outcomes it learns itself as host messages. Both window calls build the page address
 * first and give it to the window controller together with a fallback that sends the same flow to
 * the desktop's browser. From then on the controller, the browser flow or the upload object
 * carries the flow and reports its end.
 */
#include "twitter/twitter_manager.h"

#include <memory>

#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/system_browser.h"
#include "support/url_query.h"
#include "twitter/status_upload.h"
#include "twitter/twitter_browser_login.h"
#include "twitter/twitter_endpoints.h"
#include "twitter/twitter_intent_web_view_controller.h"
#include "twitter/twitter_login_web_view_controller.h"
#include "web/browser_flows.h"

namespace parlevo {

TwitterManager& TwitterManager::sharedManager() {
  static auto* manager = new TwitterManager();
  return *manager;
}

void TwitterManager::loginWithRequestToken(const std::optional<std::string>& requestToken) {
  const std::string token = requestToken.value_or("");
  const std::string url = endpoints::twitterAuthorize(token);
  // open() runs the fallback before it returns or not at all, so the lambda may capture the locals
  // by reference; it must not be stored for later. The shared pointer made here is a temporary:
  // once a window exists, OpenWindows keeps the controller alive.
  std::make_shared<TwitterLoginWebViewController>()->open(650, 450, url, [&] {
    BrowserFlows::shared().start(BrowserFlowKind::TwitterLogin,
                                 std::make_shared<TwitterBrowserLogin>(token, url));
  });
}

void TwitterManager::showTwitterWebIntent(const std::optional<std::string>& text,
                                          const std::optional<std::string>& url) {
  // Query-value escaping, so "&", "=", "+" and "#" in the text stay part of it.
  std::string address = endpoints::twitterIntentBase();
  if (text) address += "text=" + urlEncodeValue(*text);
  // The "&" is needed only after a text: "hi" with "x" gives "text=hi&url=x", the url alone
  // "url=x".
  if (url) address += (text ? "&url=" : "url=") + urlEncodeValue(*url);
  std::make_shared<TwitterIntentWebViewController>()->open(550, 420, address, [&] {
    // The browser's end of the intent cannot be seen: the hand-over is its end.
    platform().browser->open(address, [](std::optional<std::string> failure) {
      if (failure) {
        queueHostMessage(messages::twitter::kReceiver, messages::twitter::kWebIntentCanceled,
                         std::move(*failure));
      } else {
        queueHostMessage(messages::twitter::kReceiver, messages::twitter::kWebIntentFinished, "");
      }
    });
  });
}

void TwitterManager::postStatusUpdate(const std::optional<std::string>& status,
                                      const std::string& pathToImage,
                                      const std::optional<std::string>& authHeader) {
  // Judged without opening it: a FIFO would block the game here.
  if (!platform().files->isReadableRegularFile(pathToImage)) {
    queueHostMessage(messages::twitter::kReceiver, messages::twitter::kPostImageFailed,
                     "pathToImage " + pathToImage + " is not a readable regular file");
    return;
  }
  // Each upload gets its own StatusUpload, so overlapping posts share no response state.
  HttpRequest request =
      statusUploadRequest(status.value_or(""), pathToImage, authHeader.value_or(""));
  // No callback would ever come: the game still hears how it ended.
  if (!platform().http->sendAsynchronous(std::move(request), std::make_shared<StatusUpload>())) {
    queueHostMessage(messages::twitter::kReceiver, messages::twitter::kPostImageFailed,
                     "the upload could not be started");
  }
}

}  // namespace parlevo
