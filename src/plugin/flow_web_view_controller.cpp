/*
 * Drives one web window through a flow that ends in a single report. report() sets reported_,
 * after which the load and close callbacks return at once. awakeFromNib must run first, since the
 * later steps use window_ unchecked.
 */
#include "plugin/flow_web_view_controller.h"

#include <utility>

#include "plugin/open_windows.h"
#include "plugin/unity_send_message.h"

namespace parlevo {

void FlowWebViewController::awakeFromNib(const std::shared_ptr<BrowserWindow>& window) {
  window_ = window;
  window_->setTitle(reports_.title);
  window_->setDelegate(weak_from_this());
  window_->setFloatingLevel();
}

void FlowWebViewController::didCommitLoad(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;
  window_->makeKeyAndOrderFront();
}

void FlowWebViewController::didFailLoad(BrowserWindow&, const std::string& description) {
  if (reported_ || shown_) return;
  report(reports_.failed, description);
}

void FlowWebViewController::windowWillClose(BrowserWindow&) {
  if (reported_) return;
  report(reports_.canceled, reports_.cancelText);
}

void FlowWebViewController::report(const char* method, std::string param) {
  // Set before the window is touched, so a callback arriving meanwhile cannot report again.
  reported_ = true;
  unitySendMessage(reports_.receiver, method, std::move(param));
  window_->orderOut();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
