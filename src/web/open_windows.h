#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/browser_window.h"

namespace parlevo {

// Keeps each dialog, Twitter login and tweet intent controller alive while its flow
// runs. Nobody else owns them and each window costs a web process, so once a flow has
// reported the controller is let go on a later turn of the main queue: the callback
// that reported still returns into a live object. A controller owns its window, so the
// window goes with it; windows hold their owners weakly, so nothing calls into a
// controller that is gone. Main thread only.
class OpenWindows {
 public:
  static OpenWindows& shared();

  // Loads kBrowserResource with `controller` as owner and, when a window was
  // made, keeps the controller until release().
  BrowserWindowLoad open(const std::shared_ptr<BrowserWindowOwner>& controller);

  // Lets go of the controller once the current callback has returned. Harmless for a
  // controller that is not kept (any more).
  void release(const BrowserWindowOwner* controller);

  // Controllers kept now.
  size_t count() const;

 private:
  OpenWindows() = default;
  std::vector<std::shared_ptr<BrowserWindowOwner>> kept_;
};

}  // namespace parlevo
