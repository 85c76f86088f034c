/*
 * Runs the Twitter login window and turns page addresses into one outcome for the game. A commit
 * shows the window, each finished page is searched for the marks of refusal or approval, and
 * report() closes the flow by setting reported_, which silences later callbacks.
 */
#include "plugin/twitter_login_web_view_controller.h"

#include <string_view>
#include <utility>

#include "plugin/host_settings.h"
#include "plugin/open_windows.h"
#include "plugin/unity_send_message.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// The address without its query and fragment: those carry the token and verifier.
std::string_view withoutQuery(std::string_view url) {
  // With neither mark present, find_first_of gives npos and the whole text is kept;
  // "page?oauth_token=1#x" becomes "page".
  return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

void TwitterLoginWebViewController::awakeFromNib(const std::shared_ptr<BrowserWindow>& window) {
  window_ = window;
  window_->setTitle("Twitter");
  window_->setDelegate(weak_from_this());
  window_->setFloatingLevel();
}

void TwitterLoginWebViewController::didCommitLoad(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;
  window_->makeKeyAndOrderFront();
}

void TwitterLoginWebViewController::didFinishLoad(BrowserWindow& window) {
  if (reported_) return;
  std::optional<std::string> url = window.mainFrameURL();
  if (!url) return;
  // The authorize page itself lives on the API host and carries "oauth_token=".
  if (url->find(hostSettings().twitterApiHost) != std::string::npos) return;
  // Tested before "oauth_token=", so an address holding both counts as a failure.
  if (url->find("denied=") != std::string::npos) {
    logLine("login failed");
    report("loginFailed", "");
  } else if (url->find("oauth_token=") != std::string::npos) {
    // Logged before the move below, because withoutQuery returns a view into *url. The game gets
    // the full address, query included.
    logLine("login completed with url: %@", {logValue(withoutQuery(*url))});
    report("loginFinished", std::move(*url));
  }
}

void TwitterLoginWebViewController::didFailLoad(BrowserWindow&, const std::string& description) {
  // Once a page has been shown, a failed load leaves the flow open, and the user can still end it
  // by closing the window.
  if (reported_ || shown_) return;
  report("loginFailed", description);
}

void TwitterLoginWebViewController::windowWillClose(BrowserWindow&) {
  if (reported_) return;
  report("loginCanceled", "");
}

void TwitterLoginWebViewController::report(const char* method, std::string param) {
  reported_ = true;
  unitySendMessage("TwitterMac", method, std::move(param));
  window_->orderOut();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
