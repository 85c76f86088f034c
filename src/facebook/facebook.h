#pragma once

#include <memory>
#include <optional>
#include <string>

#include "facebook/facebook_authentication_token.h"
#include "facebook/permission_text.h"
#include "facebook/persisted_token.h"
#include "host/agent_settings.h"

namespace parlevo {

class FacebookBrowserLogin;
class FacebookDeviceLogin;
class FacebookWebViewController;

// The outcome of one login: valid exactly when a token was reported, with that
// token's text, which a later login may already have dropped from the client;
// otherwise the error ("cancelled", or the service's or the window's description).
struct TokenResult {
  bool valid = false;
  std::optional<std::string> error;
  std::optional<std::string> token;

  bool operator==(const TokenResult&) const = default;
};

// Receives the client's token results, synchronously inside the client's call. Main
// thread.
class FacebookDelegate {
 public:
  virtual ~FacebookDelegate() = default;
  virtual void tokenResult(const TokenResult& result) = 0;
  // A device login's code for the game to show: {"user_code":..., "verification_uri":...,
  // "expires_in":N}.
  virtual void deviceCodeReceived(const std::string& message) = 0;
};

// The desktop Facebook client: reuses the token in hand when it is fresh for the
// requested permissions, else runs the OAuth user-agent flow in the login window, or in
// the desktop's browser, or logs in by a code for devices, as the agent says. It
// persists every token it reports. Main thread only.
class Facebook : public std::enable_shared_from_this<Facebook> {
 public:
  // Revives the persisted token at once, whatever its expiry.
  Facebook(const std::optional<std::string>& appId, std::weak_ptr<FacebookDelegate> delegate,
           std::shared_ptr<PersistedToken> persisted);
  // Hides a login window that is still on screen and ends a login pending in the
  // browser or by a device code: nobody is left to report to.
  ~Facebook();
  Facebook(const Facebook&) = delete;
  Facebook& operator=(const Facebook&) = delete;

  // The outcome reaches the delegate: at once for a fresh token, else from the window.
  void getAccessTokenForPermissions(const std::optional<PermissionList>& permissions, bool cached);
  // From the login window: replaces the token in hand and reports.
  void setAccessToken(const std::optional<std::string>& token, double expires,
                      const std::optional<std::string>& permissions,
                      const std::optional<std::string>& error);
  // Replaces the token in hand; persists nothing and tells nobody.
  void setAccessToken(const std::optional<std::string>& token, double expires,
                      const std::optional<std::string>& permissions);
  // From the login window, closed by the user: lets go of it and reports "cancelled".
  void windowClosed();
  // A copy of the token in hand's text, expired or not.
  std::optional<std::string> accessToken() const;
  void notifyDelegateForToken(const std::optional<FacebookAuthenticationToken>& token,
                              const std::optional<std::string>& error);
  void notifyDelegateForDeviceCode(const std::string& message);
  // Takes a stored token in hand, where there is one.
  void reviveToken(std::optional<FacebookAuthenticationToken> stored);
  // Drops the token in hand; the persisted token stays.
  void clearToken();
  // Logout: drops the token in hand and the persisted token and deletes the service's
  // cookies. Nobody is told.
  void invalidateCachedToken();

  const std::optional<std::string>& appId() const { return appId_; }
  void setAppId(const std::optional<std::string>& appId) { appId_ = appId; }

 private:
  bool isFresh(const std::optional<std::string>& permissions) const;
  // Where no window runs the login: by a device code, else in the desktop's browser.
  // Ends the login under way with another agent than the next one's; `inWindow` when
  // the next runs in the login window.
  void endLoginsElsewhere(bool inWindow);
  void hideLoginWindow();
  void loginWithoutWindow(const AgentSettings& settings,
                          const std::optional<std::string>& permissions, bool reauthenticate);

  std::optional<std::string> appId_;
  std::weak_ptr<FacebookDelegate> delegate_;
  std::shared_ptr<PersistedToken> persisted_;
  std::shared_ptr<FacebookWebViewController> webViewController_;
  std::weak_ptr<FacebookBrowserLogin> browserLogin_;  // kept by the browser agent
  std::shared_ptr<FacebookDeviceLogin> deviceLogin_;  // the latest, ended or not
  std::optional<FacebookAuthenticationToken> authToken_;
};

}  // namespace parlevo
