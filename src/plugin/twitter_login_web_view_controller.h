#pragma once

#include <memory>
#include <string>

#include "facebook/facebook_web_view_controller.h"

namespace parlevo {

// Controls the Twitter login window: shown from the first commit, it watches every
// finished page for the end of the request token's approval and reports it to
// "TwitterMac" once ("loginFinished", "loginFailed" or "loginCanceled"), then lets
// the window go. None of the Facebook login behaviour applies. Main thread only.
class TwitterLoginWebViewController final : public FacebookWebViewController {
 public:
  // Keeps the window; title "Twitter", this controller as delegate, floating.
  void awakeFromNib(const std::shared_ptr<BrowserWindow>& window) override;
  void didCommitLoad(BrowserWindow& window) override;
  void didFinishLoad(BrowserWindow& window) override;
  // Before the window was ever shown: "loginFailed" with the description.
  void didFailLoad(BrowserWindow& window, const std::string& description) override;
  void windowWillClose(BrowserWindow& window) override;

 private:
  void report(const char* method, std::string param);

  bool shown_ = false;
  bool reported_ = false;
};

}  // namespace parlevo
