#pragma once

#include <memory>
#include <string>

#include "platform/browser_window.h"

namespace parlevo {

// What every web window controller shares: it keeps the window the resource was loaded
// with, titles it, takes its close callback and floats it above ordinary windows.
// Main thread only.
class WebWindowController : public BrowserWindowOwner,
                            public BrowserWindowDelegate,
                            public std::enable_shared_from_this<WebWindowController> {
 public:
  // Keeps the window; the title, this controller as delegate, floating.
  void onLoaded(const std::shared_ptr<BrowserWindow>& window) final;

  // The window outlet; null until the resource has been loaded.
  const std::shared_ptr<BrowserWindow>& window() const { return window_; }

 protected:
  explicit WebWindowController(const char* title) : title_(title) {}

  std::shared_ptr<BrowserWindow> window_;

 private:
  const char* title_;
};

}  // namespace parlevo
