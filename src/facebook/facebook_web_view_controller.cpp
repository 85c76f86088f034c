#include "facebook/facebook_web_view_controller.h"

#include "facebook/facebook.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/login_address.h"
#include "support/address_match.h"
#include "support/log_line.h"

namespace parlevo {

void FacebookWebViewController::startLogin(std::weak_ptr<Facebook> reportTo,
                                           std::optional<std::string> permissionText,
                                           const std::string& url) {
  parent = std::move(reportTo);
  permissions = std::move(permissionText);
  shownThisLogin_ = window_ && window_->isVisible();
  failureReported_ = false;
  if (!window_) return;
  // The window applies the rule itself, so that it shows without waiting for us.
  window_->setShowRule({ShowAddresses::at(endpoints::facebookUiServer()),
                        ShowAddresses::allBut(endpoints::facebookLoginSuccess())});
  window_->load(url);
}

void FacebookWebViewController::onPageCommitted(BrowserWindow& window) {
  // Sub-frames too: the main frame's address is what counts. The show rule has shown
  // the window at this one.
  if (addressMatches(window.url().value_or(""), endpoints::facebookUiServer())) {
    shownThisLogin_ = true;
  }
}

void FacebookWebViewController::onPageFinished(BrowserWindow& window) {
  const std::string url = window.url().value_or("");
  if (!addressMatches(url, endpoints::facebookLoginSuccess())) {
    shownThisLogin_ = true;  // by the show rule
    return;
  }
  LoginAnswer answer = loginAnswer(url);
  window.hide();
  if (auto client = parent.lock()) {
    client->setAccessToken(answer.token, answer.seconds, permissions, answer.error);
  }
}

void FacebookWebViewController::onPageFailed(BrowserWindow& /*window*/,
                                             const std::string& description) {
  // Once shown, the user sees the failure and can close the window ("cancelled").
  if (shownThisLogin_ || failureReported_) return;
  failureReported_ = true;
  if (auto client = parent.lock())
    client->setAccessToken(std::nullopt, 0, permissions, description);
}

void FacebookWebViewController::onClose(BrowserWindow& window) {
  // The first platform's delegate name, verbatim: games look for this very line.
  logLine("windowWillClose");
  window.hide();
  if (auto client = parent.lock()) client->windowClosed();
}

}  // namespace parlevo
