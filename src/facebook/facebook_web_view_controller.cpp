#include "facebook/facebook_web_view_controller.h"

#include "facebook/facebook.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/float_value.h"
#include "support/address_match.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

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

FacebookWebViewController::LoginAnswer FacebookWebViewController::loginAnswer(
    const std::string& url) {
  LoginAnswer answer;
  answer.token = extractParameter("access_token=", url);
  answer.seconds = floatValue(extractParameter("expires_in=", url).value_or(""));
  answer.error = extractParameter("error_description=", url);
  if (!answer.token && !answer.error) answer.error = "no access token in the login response";
  return answer;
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
  logLine("windowWillClose");
  window.hide();
  if (auto client = parent.lock()) client->windowClosed();
}

std::optional<std::string> FacebookWebViewController::extractParameter(const std::string& name,
                                                                       const std::string& url) {
  // Case-insensitive search for both the name and the "&" after its value.
  const std::string haystack = asciiLower(url);
  size_t at = haystack.find(asciiLower(name));
  if (at == std::string::npos) return std::nullopt;
  size_t start = at + name.size();
  size_t end = haystack.find('&', start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace parlevo
