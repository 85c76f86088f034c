#pragma once

#include <memory>
#include <optional>
#include <string>

#include "web/browser_flow.h"

namespace parlevo {

class Facebook;

// A Facebook login in the desktop's browser: the authorize page redirects to the
// listener's login address with the flow's state, and the answer is handed to the
// parent exactly as the login window hands over its login-success address. Ending
// without an answer reports what closing the window would, or why it ended. Main
// thread only.
class FacebookBrowserLogin final : public BrowserFlow {
 public:
  // `reauthenticate` asks the service for the password again: the plug-in cannot clear
  // the browser's own session at a forced login.
  FacebookBrowserLogin(std::weak_ptr<Facebook> parent, std::string appId,
                       std::optional<std::string> permissions, bool reauthenticate)
      : parent_(std::move(parent)),
        appId_(std::move(appId)),
        permissions_(std::move(permissions)),
        reauthenticate_(reauthenticate) {}

  std::string pageAddress(const std::string& answerAddress, const std::string& state) override;
  void answered(const BrowserAnswer& answer, const std::string& answerAddress) override;
  void ended(BrowserFlowEnd end, const std::string& description) override;

 private:
  std::weak_ptr<Facebook> parent_;
  std::string appId_;
  std::optional<std::string> permissions_;
  bool reauthenticate_;
};

}  // namespace parlevo
