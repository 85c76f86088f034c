#include "twitter/twitter_login_web_view_controller.h"

#include <utility>

#include "host/host_settings.h"
#include "twitter/login_outcome.h"

namespace parlevo {

void TwitterLoginWebViewController::onPageFinished(BrowserWindow& window) {
  if (reported()) return;
  std::optional<std::string> url = window.url();
  if (!url) return;
  // The authorize page itself lives on the API host and carries "oauth_token=".
  if (url->find(hostSettings().twitterApiHost) != std::string::npos) return;
  bool denied = url->find("denied=") != std::string::npos;
  if (denied || url->find("oauth_token=") != std::string::npos) {
    LoginOutcome outcome = loginOutcome(denied, std::move(*url));
    report(outcome.method, std::move(outcome.param));
  }
}

}  // namespace parlevo
