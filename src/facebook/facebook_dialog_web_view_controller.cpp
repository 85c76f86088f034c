#include "facebook/facebook_dialog_web_view_controller.h"

#include <optional>
#include <utility>

#include "plugin/open_windows.h"
#include "plugin/unity_send_message.h"

namespace parlevo {

void FacebookDialogWebViewController::awakeFromNib(const std::shared_ptr<BrowserWindow>& window) {
  window_ = window;
  window_->setTitle("Facebook");
  window_->setDelegate(weak_from_this());
  window_->setFloatingLevel();
}

void FacebookDialogWebViewController::didCommitLoad(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;
  window_->makeKeyAndOrderFront();
}

void FacebookDialogWebViewController::didFinishLoad(BrowserWindow& window) {
  if (reported_ || redirectUrl.empty()) return;
  // Sub-frames too: the main frame's address is what counts.
  std::optional<std::string> url = window.mainFrameURL();
  if (url && url->starts_with(redirectUrl)) report("dialogFinishedWithUrl", std::move(*url));
}

void FacebookDialogWebViewController::didFailLoad(BrowserWindow&, const std::string& description) {
  if (reported_ || shown_) return;
  report("dialogFailed", description);
}

void FacebookDialogWebViewController::windowWillClose(BrowserWindow&) {
  if (reported_) return;
  report("dialogFailed", "canceled");
}

void FacebookDialogWebViewController::report(const char* method, std::string param) {
  reported_ = true;
  unitySendMessage("FacebookMac", method, std::move(param));
  window_->orderOut();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
