#pragma once

#include <string>

#include "host/message_names.h"
#include "web/flow_window_controller.h"

namespace parlevo {

// Controls the Twitter login window: shown from the first commit, it watches every
// finished page for the end of the request token's approval and reports it to
// "TwitterMac" once ("loginFinished", "loginFailed" or "loginCanceled"), then lets
// the window go. None of the Facebook login behaviour applies. Main thread only.
class TwitterLoginWebViewController final : public FlowWindowController {
 public:
  TwitterLoginWebViewController()
      : FlowWindowController({"Twitter", messages::twitter::kReceiver,
                              messages::twitter::kLoginFailed, messages::twitter::kLoginCanceled,
                              ""}) {}

  void onPageFinished(BrowserWindow& window) override;
};

}  // namespace parlevo
