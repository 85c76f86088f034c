/*
 * Ends the tweet flow when a finished page's address starts with the completion prefix; any other
 * address, or none, leaves it running.
 */
#include "plugin/twitter_intent_web_view_controller.h"

#include <optional>
#include <string>

#include "plugin/endpoints.h"

namespace parlevo {

void TwitterIntentWebViewController::didFinishLoad(BrowserWindow& window) {
  if (reported()) return;
  std::optional<std::string> url = window.mainFrameURL();
  if (url && url->starts_with(endpoints::twitterIntentCompletePrefix())) {
    report("webIntentFinished", "");
  }
}

}  // namespace parlevo
