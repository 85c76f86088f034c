#include "web/flow_window_controller.h"

#include <utility>

#include "host/host_message.h"
#include "web/open_windows.h"

namespace parlevo {

void FlowWindowController::onPageCommitted(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;
  window_->show();
}

void FlowWindowController::onPageFailed(BrowserWindow&, const std::string& description) {
  if (reported_ || shown_) return;
  report(reports_.failed, description);
}

void FlowWindowController::onClose(BrowserWindow&) {
  if (reported_) return;
  report(reports_.canceled, reports_.cancelText);
}

void FlowWindowController::report(const char* method, std::string param) {
  reported_ = true;
  queueHostMessage(reports_.receiver, method, std::move(param));
  window_->hide();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
