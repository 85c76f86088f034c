#include "twitter/twitter_login_web_view_controller.h"

#include <string_view>
#include <utility>

#include "host/host_settings.h"
#include "host/message_names.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// The address without its query and fragment: those carry the token and verifier.
std::string_view withoutQuery(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

void TwitterLoginWebViewController::onPageFinished(BrowserWindow& window) {
  if (reported()) return;
  std::optional<std::string> url = window.url();
  if (!url) return;
  // The authorize page itself lives on the API host and carries "oauth_token=".
  if (url->find(hostSettings().twitterApiHost) != std::string::npos) return;
  if (url->find("denied=") != std::string::npos) {
    logLine("login failed");
    report(messages::twitter::kLoginFailed, "");
  } else if (url->find("oauth_token=") != std::string::npos) {
    logLine("login completed with url: %@", {logValue(withoutQuery(*url))});
    report(messages::twitter::kLoginFinished, std::move(*url));
  }
}

}  // namespace parlevo
