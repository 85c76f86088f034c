#pragma once

#include <functional>
#include <string>

#include "web/browser_flow.h"

namespace parlevo {

// A Facebook dialog in the desktop's browser: its redirect_uri is the listener's dialog
// address with the flow's state, and the answer is reported to "FacebookMac" as
// "dialogFinishedWithUrl" with the game's own redirect address carrying what the service
// sent; "dialogFailed" when it ends without one. An empty game redirect address never
// matches, as in the window. Main thread only.
class FacebookBrowserDialog final : public BrowserFlow {
 public:
  // `page` builds the dialog page's address for a redirect address.
  FacebookBrowserDialog(std::function<std::string(const std::string& redirectUri)> page,
                        std::string redirectUrl)
      : page_(std::move(page)), redirectUrl_(std::move(redirectUrl)) {}

  std::string pageAddress(const std::string& answerAddress, const std::string& state) override;
  bool owns(const BrowserAnswer& answer, const std::string& state) const override;
  void answered(const BrowserAnswer& answer, const std::string& answerAddress) override;
  void ended(BrowserFlowEnd end, const std::string& description) override;

 private:
  std::function<std::string(const std::string&)> page_;
  std::string redirectUrl_;
};

}  // namespace parlevo
