/*
 * Reports the tweet intent as finished when a loaded page's address starts with the completion
 * prefix; a missing or different address leaves the window waiting.
 */
#include "twitter/twitter_intent_web_view_controller.h"

#include <optional>
#include <string>

#include "host/message_names.h"
#include "twitter/twitter_endpoints.h"

namespace parlevo {

void TwitterIntentWebViewController::onPageFinished(BrowserWindow& window) {
  if (reported()) return;
  std::optional<std::string> url = window.url();
  if (url && url->starts_with(endpoints::twitterIntentCompletePrefix())) {
    report(messages::twitter::kWebIntentFinished, "");
  }
}

}  // namespace parlevo
