#include "plugin/twitter_intent_web_view_controller.h"

#include <utility>

#include "plugin/endpoints.h"
#include "plugin/open_windows.h"
#include "plugin/unity_send_message.h"

namespace parlevo {

void TwitterIntentWebViewController::awakeFromNib(const std::shared_ptr<BrowserWindow>& window) {
  window_ = window;
  window_->setTitle("Twitter");
  window_->setDelegate(weak_from_this());
  window_->setFloatingLevel();
}

void TwitterIntentWebViewController::didCommitLoad(BrowserWindow&) {
  if (reported_) return;
  shown_ = true;
  window_->makeKeyAndOrderFront();
}

void TwitterIntentWebViewController::didFinishLoad(BrowserWindow& window) {
  if (reported_) return;
  std::optional<std::string> url = window.mainFrameURL();
  if (url && url->starts_with(endpoints::twitterIntentCompletePrefix())) {
    report("webIntentFinished", "");
  }
}

void TwitterIntentWebViewController::didFailLoad(BrowserWindow&, const std::string& description) {
  if (reported_ || shown_) return;
  report("webIntentCanceled", description);
}

void TwitterIntentWebViewController::windowWillClose(BrowserWindow&) {
  if (reported_) return;
  report("webIntentCanceled", "");
}

void TwitterIntentWebViewController::report(const char* method, std::string param) {
  reported_ = true;
  unitySendMessage("TwitterMac", method, std::move(param));
  window_->orderOut();
  OpenWindows::shared().release(this);
}

}  // namespace parlevo
