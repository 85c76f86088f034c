#pragma once

#include <string>

#include "host/message_names.h"
#include "web/flow_window_controller.h"

namespace parlevo {

// Controls the tweet intent window: shown from the first commit, it reports to
// "TwitterMac" once, "webIntentFinished" when a page under the completion prefix
// finishes or "webIntentCanceled" when the user closes the window, then lets the
// window go. None of the Facebook login behaviour applies. Main thread only.
class TwitterIntentWebViewController final : public FlowWindowController {
 public:
  TwitterIntentWebViewController()
      : FlowWindowController({"Twitter", messages::twitter::kReceiver,
                              messages::twitter::kWebIntentCanceled,
                              messages::twitter::kWebIntentCanceled, ""}) {}

  void onPageFinished(BrowserWindow& window) override;
};

}  // namespace parlevo
