#pragma once

#include <string>

#include "host/message_names.h"
#include "web/flow_window_controller.h"

namespace parlevo {

// Controls a Facebook dialog window: shown at each commit, it reports to "FacebookMac"
// once, "dialogFinishedWithUrl" when a finished page begins with the redirect address
// or "dialogFailed" when the user closes the window, then lets the window go. None of
// the Facebook login behaviour applies. Main thread only.
class FacebookDialogWebViewController final : public FlowWindowController {
 public:
  FacebookDialogWebViewController()
      : FlowWindowController({"Facebook", messages::facebook::kReceiver,
                              messages::facebook::kDialogFailed, messages::facebook::kDialogFailed,
                              "canceled"}) {}

  void onPageFinished(BrowserWindow& window) override;

  // The address prefix that ends the dialog (case-sensitive); empty never matches.
  std::string redirectUrl;
};

}  // namespace parlevo
