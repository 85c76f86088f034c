#include "facebook/facebook_dialog_web_view_controller.h"

#include <optional>
#include <utility>

#include "host/message_names.h"

namespace parlevo {

void FacebookDialogWebViewController::onPageFinished(BrowserWindow& window) {
  if (reported() || redirectUrl.empty()) return;
  // Sub-frames too: the main frame's address is what counts.
  std::optional<std::string> url = window.url();
  if (url && url->starts_with(redirectUrl))
    report(messages::facebook::kDialogFinishedWithUrl, std::move(*url));
}

}  // namespace parlevo
