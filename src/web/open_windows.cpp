#include "web/open_windows.h"

#include <algorithm>
#include <utility>

#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

OpenWindows& OpenWindows::shared() {
  // Never destroyed: windows still open at exit are not torn down behind the toolkit.
  static auto* registry = new OpenWindows();
  return *registry;
}

BrowserWindowLoad OpenWindows::open(const std::shared_ptr<BrowserWindowOwner>& controller) {
  BrowserWindowLoad load = platform().windows->open(kBrowserResource, controller);
  if (load.window) kept_.push_back(controller);
  return load;
}

void OpenWindows::release(const BrowserWindowOwner* controller) {
  auto at = std::find_if(kept_.begin(), kept_.end(),
                         [controller](const auto& kept) { return kept.get() == controller; });
  if (at == kept_.end()) return;
  // The task holds the last reference; running it (or dropping it) frees the controller.
  platform().mainQueue->post([last = std::move(*at)]() mutable { last.reset(); });
  kept_.erase(at);
}

size_t OpenWindows::count() const {
  return kept_.size();
}

}  // namespace parlevo
