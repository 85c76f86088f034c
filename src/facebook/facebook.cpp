#include "facebook/facebook.h"

#include "facebook/facebook_browser_login.h"
#include "facebook/facebook_device_login.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/facebook_web_view_controller.h"
#include "facebook/like_match.h"
#include "host/agent_settings.h"
#include "platform/browser_window.h"
#include "platform/clock.h"
#include "platform/cookie_store.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "web/browser_flows.h"

namespace parlevo {

namespace {
constexpr const char* kCancelled = "cancelled";
constexpr const char* kNoWindow = "the login window could not be opened";
constexpr const char* kNoClientToken =
    "the device login needs the app's client token: PARLEVO_FACEBOOK_CLIENT_TOKEN is not set";
}  // namespace

Facebook::Facebook(const std::optional<std::string>& appId,
                   std::weak_ptr<FacebookDelegate> delegate,
                   std::shared_ptr<PersistedToken> persisted)
    : delegate_(std::move(delegate)), persisted_(std::move(persisted)) {
  setAppId(appId);
  reviveToken(persisted_->read(appId_));
}

Facebook::~Facebook() {
  if (auto login = browserLogin_.lock()) BrowserFlows::shared().forget(login.get());
  hideLoginWindow();
}

void Facebook::hideLoginWindow() {
  if (!webViewController_) return;
  const std::shared_ptr<BrowserWindow>& window = webViewController_->window();
  if (window && window->isVisible()) window->hide();
}

void Facebook::getAccessTokenForPermissions(const std::optional<PermissionList>& permissions,
                                            bool cached) {
  // A pending device login ends without a word, as a window's replaced login does.
  deviceLogin_.reset();
  const std::optional<std::string> text = permissionText(permissions);
  if (!cached) clearToken();
  // The stores were read at init; a login reads them again only after this process
  // changed them, so that it costs no keyring round trip.
  if (cached && !authToken_) reviveToken(persisted_->lastRead(appId_));
  if (isFresh(text)) {
    notifyDelegateForToken(authToken_, std::nullopt);
    return;
  }
  clearToken();
  const AgentSettings settings = agentSettings();
  const LoginAgent agent = settings.agent;
  // The agent may change from code between two logins.
  const bool inWindow = agent == LoginAgent::Automatic || agent == LoginAgent::Window;
  if (inWindow && !webViewController_) {
    auto controller = std::make_shared<FacebookWebViewController>();
    BrowserWindowLoad load = platform().windows->open(kBrowserResource, controller);
    if (load.window) {
      webViewController_ = std::move(controller);
    } else if (agent == LoginAgent::Window) {
      // Nothing would ever answer this login: say so now, and try afresh next time.
      notifyDelegateForToken(std::nullopt, load.error.empty() ? kNoWindow : load.error);
      return;
    }
  }
  const bool window = inWindow && webViewController_;
  endLoginsElsewhere(window);
  if (!window) {
    loginWithoutWindow(settings, text, !cached);
    return;
  }
  webViewController_->startLogin(weak_from_this(), text,
                                 endpoints::facebookAuthorize(appId_.value_or(""), text));
}

void Facebook::endLoginsElsewhere(bool inWindow) {
  // As a newer browser login would: its flow says "cancelled".
  if (auto login = browserLogin_.lock()) BrowserFlows::shared().replace(login.get());
  if (inWindow || !webViewController_) return;
  // The window's login goes on nowhere, as a replaced one does.
  webViewController_->parent.reset();
  hideLoginWindow();
}

void Facebook::loginWithoutWindow(const AgentSettings& settings,
                                  const std::optional<std::string>& permissions,
                                  bool reauthenticate) {
  const LoginAgent agent = settings.agent;
  const std::string& clientToken = settings.facebookClientToken;
  if (agent == LoginAgent::Device || (agent == LoginAgent::Automatic && !clientToken.empty())) {
    if (clientToken.empty()) {
      notifyDelegateForToken(std::nullopt, kNoClientToken);
      return;
    }
    deviceLogin_ = std::make_shared<FacebookDeviceLogin>(weak_from_this(), appId_.value_or(""),
                                                         clientToken, permissions);
    deviceLogin_->start();
    return;
  }
  auto login = std::make_shared<FacebookBrowserLogin>(weak_from_this(), appId_.value_or(""),
                                                      permissions, reauthenticate);
  browserLogin_ = login;
  BrowserFlows::shared().start(BrowserFlowKind::FacebookLogin, std::move(login));
}

bool Facebook::isFresh(const std::optional<std::string>& permissions) const {
  // No requested text (not valid UTF-8) gives no pattern, which matches nothing.
  if (!authToken_ || !authToken_->permissions() || !permissions) return false;
  if (!isCaseInsensitiveLike(*authToken_->permissions(), *permissions)) return false;
  return !authToken_->expiry() || *authToken_->expiry() >= platform().clock->now();
}

void Facebook::setAccessToken(const std::optional<std::string>& token, double expires,
                              const std::optional<std::string>& permissions,
                              const std::optional<std::string>& error) {
  setAccessToken(token, expires, permissions);
  notifyDelegateForToken(authToken_, error);
}

void Facebook::setAccessToken(const std::optional<std::string>& token, double expires,
                              const std::optional<std::string>& permissions) {
  clearToken();
  if (token) authToken_.emplace(*token, expires, permissions);
}

void Facebook::windowClosed() {
  // The window is still inside its close callback: let the controller, which keeps
  // the window, go on a later turn, with nobody left to report to.
  if (webViewController_) {
    webViewController_->parent.reset();
    platform().mainQueue->post([released = std::move(webViewController_)] {});
  }
  notifyDelegateForToken(std::nullopt, kCancelled);
}

std::optional<std::string> Facebook::accessToken() const {
  if (!authToken_) return std::nullopt;
  return authToken_->authenticationToken();
}

void Facebook::notifyDelegateForToken(const std::optional<FacebookAuthenticationToken>& token,
                                      const std::optional<std::string>& error) {
  TokenResult result;
  if (!token) {
    result.error = error;
    if (auto delegate = delegate_.lock()) delegate->tokenResult(result);
    return;
  }
  // Reported while the stores are written: the exit waits for that write.
  persisted_->write(*token, appId_);
  result.valid = true;
  result.token = token->authenticationToken();
  if (auto delegate = delegate_.lock()) delegate->tokenResult(result);
}

void Facebook::notifyDelegateForDeviceCode(const std::string& message) {
  if (auto delegate = delegate_.lock()) delegate->deviceCodeReceived(message);
}

void Facebook::reviveToken(std::optional<FacebookAuthenticationToken> stored) {
  if (stored) authToken_ = std::move(stored);
}

void Facebook::clearToken() {
  authToken_.reset();
}

void Facebook::invalidateCachedToken() {
  clearToken();
  persisted_->remove();
  CookieStore& cookies = *platform().cookies;
  cookies.deleteCookiesForURL(endpoints::facebookCookieHttp());
  cookies.deleteCookiesForURL(endpoints::facebookCookieHttps());
}

}  // namespace parlevo
