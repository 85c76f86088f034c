#pragma once

#include <optional>
#include <string>

#include "platform/browser_window.h"
#include "platform/cookie_store.h"

namespace parlevo {

class WebKitBackend;

// Browser windows and the web views' cookies, served by libparlevo-webkit.so, which
// is loaded when the first window or cookie call needs it: the plug-in itself links
// no GTK or WebKit and works without a display. Main thread. When the module or a
// display is missing, one line says why, every window load fails with that text,
// and cookie calls do nothing.
class WebKitWindows final : public BrowserWindows, public CookieStore {
 public:
  // The module beside the plug-in's own file, data under the application's folder.
  WebKitWindows();
  // For tests: an explicit module file and data folder.
  WebKitWindows(std::string modulePath, std::string dataDirectory);

  BrowserWindowLoad open(const std::string& name, std::weak_ptr<BrowserWindowOwner> owner) override;
  void deleteAllCookies() override;
  void deleteCookiesForURL(const std::string& url) override;

 private:
  WebKitBackend* backend();

  std::optional<std::string> modulePath_;
  std::optional<std::string> dataDirectory_;
  WebKitBackend* backend_ = nullptr;
  std::optional<std::string> failure_;  // the logged line, once opening failed
};

}  // namespace parlevo
