/*
 * Loads pages in a single WebKitGTK view and reports which address finished last. A load first
 * clears the recorded address, the load-changed handler fills it in again, and the pump loop
 * compares it with the text the caller waits for. The handler runs from the default main context,
 * so nothing is recorded unless someone iterates it.
 */
#include "bare_web_view.h"

#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace parlevo::bench {

BareWebView::BareWebView(const std::string& certificateFile, const std::string& host) {
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display");
  std::string data =
      std::string(g_get_user_data_dir()) + "/webkit-bench-floor-" + std::to_string(getpid());
  // Under the session's folders, which go with the session.
  std::string cache = std::string(g_get_user_cache_dir()) + "/webkit-bench-cache-XXXXXX";
  g_mkdir_with_parents(data.c_str(), 0700);
  // Replaces the six X in place, so `cache` holds the real folder name from here on; the manager
  // below must be built after it.
  g_mkdtemp(cache.data());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), (data + "/cookies.sqlite").c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(certificateFile.c_str(), nullptr);
  if (certificate == nullptr) throw std::runtime_error("no certificate");
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
  g_object_unref(certificate);
  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 640, 520);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Shows the view but not its window, so showing the window later is enough to bring the page on
  // screen.
  gtk_widget_show(GTK_WIDGET(view_));
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

void BareWebView::load(const std::string& address, bool showOnFinish) {
  // Without this, a wait could match the address of an earlier load and return at once.
  finished_.clear();
  showOnFinish_ = showOnFinish;
  webkit_web_view_load_uri(view_, address.c_str());
}

bool BareWebView::pumpUntilFinished(const std::string& part, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // An empty `part` is found in any string, even before a load has finished.
  while (finished_.find(part) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

void BareWebView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* self = static_cast<BareWebView*>(data);
  self->finished_ = webkit_web_view_get_uri(view);
  // Clears the flag as it is read, so later loads in the same view do not present the window
  // again.
  if (std::exchange(self->showOnFinish_, false)) {
    gtk_widget_show(self->window_);
    gtk_window_present(GTK_WINDOW(self->window_));
  }
}

}  // namespace parlevo::bench
