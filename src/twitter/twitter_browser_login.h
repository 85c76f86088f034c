#pragma once

#include <string>

#include "web/browser_flow.h"

namespace parlevo {

// A Twitter approval in the desktop's browser. The game set the request token's
// callback to the listener's Twitter address when it made the token, so the authorize
// page goes to the browser as it is, and the answer there belongs to this flow when its
// "oauth_token" (or "denied") is the flow's request token. Reports to "TwitterMac" as
// the login window would: "loginFinished" with the whole callback address, or
// "loginFailed"; "loginCanceled" when it ends without an answer. Main thread only.
class TwitterBrowserLogin final : public BrowserFlow {
 public:
  TwitterBrowserLogin(std::string requestToken, std::string authorizeUrl)
      : requestToken_(std::move(requestToken)), authorizeUrl_(std::move(authorizeUrl)) {}

  std::string pageAddress(const std::string& answerAddress, const std::string& state) override;
  bool owns(const BrowserAnswer& answer, const std::string& state) const override;
  void answered(const BrowserAnswer& answer, const std::string& answerAddress) override;
  void ended(BrowserFlowEnd end, const std::string& description) override;

 private:
  std::string requestToken_;
  std::string authorizeUrl_;
};

}  // namespace parlevo
