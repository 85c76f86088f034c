#pragma once

#include <memory>
#include <optional>
#include <string>

#include "web/web_window_controller.h"

namespace parlevo {

class Facebook;

// Controls the Facebook login window: keeps it hidden until a page needs the user (the
// ui-server page at its commit, any finished page but the login-success one), cuts
// the token out of the login-success address and reports to its parent. Main thread only.
class FacebookWebViewController final : public WebWindowController {
 public:
  FacebookWebViewController() : WebWindowController("Facebook") {}

  void onPageCommitted(BrowserWindow& window) override;
  void onPageFinished(BrowserWindow& window) override;
  void onPageFailed(BrowserWindow& window, const std::string& description) override;
  void onClose(BrowserWindow& window) override;

  // Starts a login: the parent and permission text to report with, then the address
  // to load. The window stays hidden until a page needs the user.
  void startLogin(std::weak_ptr<Facebook> reportTo, std::optional<std::string> permissionText,
                  const std::string& url);

  std::weak_ptr<Facebook> parent;
  // The permission text of the login in progress, handed back with the token.
  std::optional<std::string> permissions;

 private:
  // Per login: a page that fails before the window was shown is reported, once.
  bool shownThisLogin_ = false;
  bool failureReported_ = false;
};

}  // namespace parlevo
