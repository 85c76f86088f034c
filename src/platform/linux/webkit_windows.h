#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/browser_window.h"
#include "platform/cookie_store.h"
#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

class DefaultContext;

// Browser windows and the web views' cookies, served by libparlevo-webkit.so, which
// is loaded on the thread that iterates the default context when the first window,
// cookie call or prewarm needs it: the plug-in itself links no GTK or WebKit and works
// without a display. Main thread. In the UI-thread mode windows are UiThreadWindow
// and cookie calls wait a bounded time for the UI thread. When the module or a display
// is missing, one line says why, every window load fails with that text (in the
// UI-thread mode a missing module file or display at once, anything else at the
// window's first load, while that is not known yet), and cookie calls do nothing. The module is
// reached through its C table only (webkit/webkit_backend.h).
class WebKitWindows final : public BrowserWindows, public CookieStore {
 public:
  // The module beside the plug-in's own file, data under the application's folder.
  explicit WebKitWindows(DefaultContext& context);
  // For tests: an explicit module file and data folder.
  WebKitWindows(DefaultContext& context, std::string modulePath, std::string dataDirectory);

  BrowserWindowLoad open(const std::string& name, std::weak_ptr<BrowserWindowOwner> owner) override;
  // UI-thread mode only, once, unless PARLEVO_PREWARM is "0" or there is no display.
  void prewarm() override;
  void deleteAllCookies() override;
  void deleteCookiesForURL(const std::string& url) override;

 private:
  // What the module starts with (the texts of ParlevoWebKitHost).
  struct Host {
    std::string dataDirectory;
    std::string cacheDirectory;
    std::string extraCaFile;
  };
  // Main thread; made once, as the module reads it only when it starts.
  const Host& host();
  // On the thread that iterates the default context: the started module, once.
  const ParlevoWebKitModule* backend(const Host& host);
  // Opens and starts the module; why not, when it cannot.
  std::optional<std::string> start(const Host& host);
  BrowserWindowLoad openHere(const Host& host, const std::string& name,
                             std::weak_ptr<BrowserWindowOwner> owner);
  std::optional<std::string> knownFailure();
  // Main thread: why no window can be made, where that shows without the module.
  std::optional<std::string> evidentFailure() const;
  // Any thread: logs the failure's line and keeps it, unless one is kept already.
  std::string recordFailure(const std::string& reason);
  // Deletes each cookie for the address, or all of them; false when the module did not
  // answer in time.
  bool deleteCookies(std::optional<std::string> url);

  DefaultContext& context_;
  std::string modulePath_;
  std::optional<std::string> dataDirectory_;
  bool prewarmed_ = false;                        // main thread
  std::optional<Host> host_;                      // main thread
  const ParlevoWebKitModule* backend_ = nullptr;  // the default context's thread only
  // The logged line, once opening failed: written by that thread, read by both.
  std::mutex knownMutex_;
  std::optional<std::string> knownFailure_;
};

}  // namespace parlevo
