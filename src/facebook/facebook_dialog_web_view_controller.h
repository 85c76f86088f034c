#pragma once

#include <memory>
#include <string>

#include "facebook/facebook_web_view_controller.h"

namespace parlevo {

// Controls a Facebook dialog window: shown at each commit, it reports to "FacebookMac"
// once, "dialogFinishedWithUrl" when a finished page begins with the redirect address
// or "dialogFailed" when the user closes the window, then lets the window go. None of
// the Facebook login behaviour applies. Main thread only.
class FacebookDialogWebViewController final : public FacebookWebViewController {
 public:
  // Keeps the window; title "Facebook", this controller as delegate, floating.
  void awakeFromNib(const std::shared_ptr<BrowserWindow>& window) override;
  void didCommitLoad(BrowserWindow& window) override;
  void didFinishLoad(BrowserWindow& window) override;
  // Before the window was ever shown: "dialogFailed" with the description.
  void didFailLoad(BrowserWindow& window, const std::string& description) override;
  void windowWillClose(BrowserWindow& window) override;

  // The address prefix that ends the dialog (case-sensitive); empty never matches.
  std::string redirectUrl;

 private:
  void report(const char* method, std::string param);

  bool shown_ = false;
  bool reported_ = false;
};

}  // namespace parlevo
