// Implements the web views' shared context and data manager. Does not implement the
// bounded cookie calls (cookie_jar.cpp) or the windows (gtk_browser_window.cpp).
#include "platform/linux/webkit/web_session.h"

#include <cstdlib>

#include "platform/linux/webkit/hardware_rendering.h"
#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

WebSession::WebSession(const std::string& dataDirectory, const std::string& cacheDirectory) {
  manager_ =
      webkit_website_data_manager_new("base-data-directory", dataDirectory.c_str(),
                                      "base-cache-directory", cacheDirectory.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager_);
  // Dialog addresses carry tokens: nothing of a page may be kept on disk.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  std::string cookies = dataDirectory + "/" + PARLEVO_WEBKIT_COOKIES_FILE;
  webkit_cookie_manager_set_persistent_storage(cookieManager(), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  settings_ = webkit_settings_new();
  if (!hasHardwareRendering("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) {
    webkit_settings_set_hardware_acceleration_policy(settings_,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

WebKitCookieManager* WebSession::cookieManager() const {
  return webkit_website_data_manager_get_cookie_manager(manager_);
}

WebKitWebView* WebSession::newWebView() {
  prewarm();
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchorView_, "settings",
                                      settings_, nullptr));
}

void WebSession::prewarm() {
  if (anchorView_ != nullptr) return;
  // A web process that ends takes what it learnt of each site with it, and views that
  // load a site new to their process at once now and then never load (FirstLoadGate).
  // One process for the session learns each site once.
  anchorView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_, nullptr)));
  webkit_web_view_load_uri(anchorView_, "about:blank");
}

}  // namespace parlevo
