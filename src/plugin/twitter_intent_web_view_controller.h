#pragma once

#include <memory>
#include <string>

#include "facebook/facebook_web_view_controller.h"

namespace parlevo {

// Controls the tweet intent window: shown from the first commit, it reports to
// "TwitterMac" once, "webIntentFinished" when a page under the completion prefix
// finishes or "webIntentCanceled" when the user closes the window, then lets the
// window go. None of the Facebook login behaviour applies. Main thread only.
class TwitterIntentWebViewController final : public FacebookWebViewController {
 public:
  // Keeps the window; title "Twitter", this controller as delegate, floating.
  void awakeFromNib(const std::shared_ptr<BrowserWindow>& window) override;
  void didCommitLoad(BrowserWindow& window) override;
  void didFinishLoad(BrowserWindow& window) override;
  // Before the window was ever shown: "webIntentCanceled" with the description.
  void didFailLoad(BrowserWindow& window, const std::string& description) override;
  void windowWillClose(BrowserWindow& window) override;

 private:
  void report(const char* method, std::string param);

  bool shown_ = false;
  bool reported_ = false;
};

}  // namespace parlevo
