#pragma once

#include <string>

#include "plugin/flow_web_view_controller.h"

namespace parlevo {

// Controls the Twitter login window: shown from the first commit, it watches every
// finished page for the end of the request token's approval and reports it to
// "TwitterMac" once ("loginFinished", "loginFailed" or "loginCanceled"), then lets
// the window go. None of the Facebook login behaviour applies. Main thread only.
class TwitterLoginWebViewController final : public FlowWebViewController {
 public:
  TwitterLoginWebViewController()
      : FlowWebViewController({"Twitter", "TwitterMac", "loginFailed", "loginCanceled", ""}) {}

  void didFinishLoad(BrowserWindow& window) override;
};

}  // namespace parlevo
