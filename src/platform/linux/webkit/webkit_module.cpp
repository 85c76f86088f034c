// The entry point of libparlevo-webkit.so: initialises GTK when the first window or
// cookie call needs it and keeps the one back end of the process. Does not decide
// where data lives or what is logged for a failure; the plug-in does.
#include <gtk/gtk.h>

#include <memory>

#include "platform/linux/extra_trust.h"
#include "platform/linux/webkit/browser_resource.h"
#include "platform/linux/webkit/cookie_jar.h"
#include "platform/linux/webkit/gtk_browser_window.h"
#include "platform/linux/webkit/web_session.h"
#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

namespace {

class GtkWebKitBackend final : public WebKitBackend {
 public:
  explicit GtkWebKitBackend(const WebKitHost& host)
      : host_(host),
        session_(host.dataDirectory, host.cacheDirectory),
        trust_(host.extraCaFile),
        cookies_(session_) {}

  BrowserWindowLoad open(const std::string& name,
                         std::weak_ptr<BrowserWindowOwner> owner) override {
    LoadedResource resource = loadBrowserResource(name, session_);
    if (resource.window == nullptr) return {nullptr, "the window resource is missing"};
    auto window =
        std::make_shared<GtkBrowserWindow>(resource, owner, trust_, session_.loads(), host_.log);
    if (auto o = owner.lock()) o->onLoaded(window);
    return {window, {}};
  }

  void prewarm() override { session_.prewarm(); }

  bool deleteAllCookies(std::chrono::milliseconds limit) override {
    return cookies_.deleteAll(limit);
  }

  bool deleteCookiesForURL(const std::string& url, std::chrono::milliseconds limit) override {
    return cookies_.deleteForURL(url, limit);
  }

 private:
  WebKitHost host_;
  WebSession session_;
  ExtraTrust trust_;
  CookieJar cookies_;
};

}  // namespace

}  // namespace parlevo

extern "C" __attribute__((visibility("default"))) parlevo::WebKitBackend* parlevoWebKitOpen(
    const parlevo::WebKitHost* host, std::string* error) {
  // Never destroyed: windows and WebKit's own callbacks may outlive static teardown.
  static parlevo::WebKitBackend* backend = nullptr;
  if (backend != nullptr) return backend;
  // A host that runs GTK itself (the Unity editor) has initialised it already.
  if (gdk_display_get_default() == nullptr) {
    // The host's locale is its own: number parsing must not change under it.
    gtk_disable_setlocale();
    // gtk_init would exit the process without a display.
    if (!gtk_init_check(nullptr, nullptr)) {
      *error = "no display";
      return nullptr;
    }
  }
  backend = new parlevo::GtkWebKitBackend(*host);
  return backend;
}
