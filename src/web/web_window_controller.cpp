/*
 * Sets up the loaded window; its delegate reference is weak, so controller and window form no
 * ownership cycle.
 */
#include "web/web_window_controller.h"

namespace parlevo {

void WebWindowController::onLoaded(const std::shared_ptr<BrowserWindow>& window) {
  window_ = window;
  window_->setTitle(title_);
  window_->setDelegate(std::weak_ptr<BrowserWindowDelegate>(shared_from_this()));
  window_->setFloating();
}

}  // namespace parlevo
