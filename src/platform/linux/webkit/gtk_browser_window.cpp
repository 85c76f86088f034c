// Implements the module's window on a GtkWindow holding a WebKitWebView. Main-frame loads
// only: load-changed reports the main frame, so sub-frames give no callbacks here.
// Failed loads never show WebKit's error page; a load that ends cancelled with none
// in its place is asked for once more or reported failed, never left silent.
#include "platform/linux/webkit/gtk_browser_window.h"

#include <cmath>

#include "platform/linux/extra_trust.h"
#include "platform/linux/webkit/first_load_gate.h"
#include "support/show_rule.h"

namespace parlevo {

namespace {

gint toPixels(double value) {
  return static_cast<gint>(std::lround(value));
}

// Loads that stop because another took their place, or because a policy said no,
// are no failure of the page by themselves. The network process reports some of them
// with GIO's own code.
bool isCancellation(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

// The network process cancels the first TLS connection to a host now and then, before
// any certificate check reaches the view; the cancellations seldom come twice in a row.
constexpr int kMostReloadsAfterCancel = 3;

constexpr const char* kBlankPage = "about:blank";

// The host of an https address; empty for any other.
std::string tlsHostOf(const char* url) {
  g_autoptr(GUri) parsed = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr || g_strcmp0(g_uri_get_scheme(parsed), "https") != 0) return {};
  const char* host = g_uri_get_host(parsed);
  return host != nullptr ? host : "";
}

gboolean destroyLater(gpointer window) noexcept {
  gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkBrowserWindow::GtkBrowserWindow(LoadedResource resource, const ParlevoWebKitWindowEvents& events,
                                   void* user, const ExtraTrust& trust, FirstLoadGate& loads,
                                   void (*log)(const char* line))
    : window_(resource.window),
      view_(resource.webView),
      events_(events),
      user_(user),
      trust_(trust),
      loads_(loads),
      log_(log) {
  connect(view_, "load-changed", G_CALLBACK(onLoadChanged));
  connect(view_, "load-failed", G_CALLBACK(onLoadFailed));
  connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors));
  connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated));
  connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy));
  connect(window_, "delete-event", G_CALLBACK(onDelete));
}

GtkBrowserWindow::~GtkBrowserWindow() {
  for (auto& [instance, id] : handlers_) g_signal_handler_disconnect(instance, id);
  if (settleSource_ != 0) g_source_remove(settleSource_);
  loads_.forget(view_);
  webkit_web_view_stop_loading(view_);
  gtk_widget_hide(GTK_WIDGET(window_));
  // We may be inside one of the view's own signals: let it return first.
  g_idle_add(destroyLater, window_);
}

void GtkBrowserWindow::connect(gpointer instance, const char* signal, GCallback callback) {
  handlers_.emplace_back(instance, g_signal_connect(instance, signal, callback, this));
}

void GtkBrowserWindow::setTitle(const char* title) {
  gtk_window_set_title(window_, title);
}

void GtkBrowserWindow::setFloating() {
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) {
    gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  gtk_window_set_keep_above(window_, TRUE);
}

void GtkBrowserWindow::setSize(double width, double height) {
  gtk_window_resize(window_, std::max(1, toPixels(width)), std::max(1, toPixels(height)));
  // GTK centres at the first show, with the size asked for by then.
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
}

void GtkBrowserWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void GtkBrowserWindow::setShowRule(const ShowRule& rule) {
  showRule_ = rule;
}

void GtkBrowserWindow::showFor(const ShowAddresses& addresses) {
  const char* address = url();
  if (showsAt(addresses, address != nullptr ? address : "")) show();
}

void GtkBrowserWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
}

bool GtkBrowserWindow::isVisible() const {
  return gtk_widget_get_visible(GTK_WIDGET(window_));
}

const char* GtkBrowserWindow::url() const {
  return webkit_web_view_get_uri(view_);
}

void GtkBrowserWindow::load(const std::string& url) {
  trustAhead(url);
  ownLoadPending_ = true;
  requestedURL_ = url;
  loads_.load(view_, url, [view = view_, url] { webkit_web_view_load_uri(view, url.c_str()); });
}

void GtkBrowserWindow::trustAhead(const std::string& url) {
  const std::string host = tlsHostOf(url.c_str());
  if (host.empty()) return;
  for (GTlsCertificate* certificate : trust_.serverCertificatesFor(host)) {
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view_),
                                                      certificate, host.c_str());
  }
}

void GtkBrowserWindow::settleLater() {
  // Idle priority: the view's pending messages, a replacing load's start among them,
  // come first. Loading from inside load-changed races WebKit's own bookkeeping.
  if (settleSource_ == 0) settleSource_ = g_idle_add(onSettle, this);
}

gboolean GtkBrowserWindow::onSettle(gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  self->settleSource_ = 0;
  self->settle();
  return G_SOURCE_REMOVE;
}

void GtkBrowserWindow::settle() {
  if (!retryURL_.empty()) {
    load(std::exchange(retryURL_, {}));
    return;
  }
  std::string cancelled = std::exchange(cancelledURL_, {});
  if (cancelled.empty() || ownLoadPending_ || webkit_web_view_is_loading(view_)) return;
  // Asked for again as our own load, a connection cancelled that way goes the usual
  // way; only when that repeats the very request.
  if (cancelled != reloadedURL_) {
    reloadedURL_ = cancelled;
    reloads_ = 0;
  }
  if (cancelled == navigationURL_ && navigationRepeatable_ && reloads_ < kMostReloadsAfterCancel) {
    ++reloads_;
    load(cancelled);
    return;
  }
  loads_.ended(view_);
  events_.failed(user_, "The page stopped loading");
}

// Each handler below may see `self` destroyed by the callback it makes, so it makes
// that call last.

void GtkBrowserWindow::onLoadChanged(WebKitWebView*, WebKitLoadEvent event,
                                     gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->suppressFinish_ = false;
      self->ownLoadPending_ = false;
      self->cancelledURL_.clear();
      return;
    case WEBKIT_LOAD_COMMITTED: {
      self->retriedURL_.clear();
      self->reloadedURL_.clear();
      const std::string requested = std::exchange(self->requestedURL_, {});
      if (!requested.empty() && requested != kBlankPage &&
          g_strcmp0(webkit_web_view_get_uri(self->view_), kBlankPage) == 0) {
        self->suppressFinish_ = true;
        self->loads_.ended(self->view_);
        self->events_.failed(self->user_, "The web engine refused to load the address");
        return;
      }
      const char* committed = self->url();
      self->loads_.committed(self->view_, committed != nullptr ? committed : "");
      self->showFor(self->showRule_.commits);
      self->events_.committed(self->user_);
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      if (!self->retryURL_.empty() || !self->cancelledURL_.empty()) self->settleLater();
      if (std::exchange(self->suppressFinish_, false)) return;
      self->showFor(self->showRule_.finishes);
      self->events_.finished(self->user_);
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
  }
}

gboolean GtkBrowserWindow::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                        gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  self->suppressFinish_ = true;
  if (isCancellation(error)) {
    self->cancelledURL_ = uri != nullptr ? uri : "";  // settle() decides what it was
  } else {
    self->loads_.ended(self->view_);
    self->events_.failed(self->user_, error->message);
  }
  return TRUE;  // no error page
}

gboolean GtkBrowserWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* self = static_cast<GtkBrowserWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  self->navigationURL_ = webkit_uri_request_get_uri(request);
  self->navigationRepeatable_ = g_strcmp0(webkit_uri_request_get_http_method(request), "GET") == 0;
  return FALSE;  // WebKit decides as it would without us
}

gboolean GtkBrowserWindow::onTlsErrors(WebKitWebView* view, gchar* uri,
                                       GTlsCertificate* certificate, GTlsCertificateFlags,
                                       gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  // Once per address, so that a refusal WebKit repeats ends as a failed load.
  if (uri == nullptr || self->retriedURL_ == uri) return FALSE;  // load-failed follows
  const std::string host = tlsHostOf(uri);
  if (!self->trust_.accepts(certificate, host)) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), certificate,
                                                    host.c_str());
  self->retriedURL_ = uri;
  self->retryURL_ = uri;
  self->suppressFinish_ = true;
  return TRUE;
}

gboolean GtkBrowserWindow::onDelete(GtkWidget* widget, GdkEvent*, gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  gtk_widget_hide(widget);
  self->events_.closed(self->user_);
  return TRUE;  // keep the window: hiding is closing here
}

void GtkBrowserWindow::onWebProcessTerminated(WebKitWebView*,
                                              WebKitWebProcessTerminationReason reason,
                                              gpointer data) noexcept {
  auto* self = static_cast<GtkBrowserWindow*>(data);
  self->loads_.ended(self->view_);
  self->loads_.processEnded();
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  self->log_("web page process ended unexpectedly");
  // The page is gone and will not finish: a flow waiting for it must not wait forever.
  self->events_.failed(self->user_, "The web page process ended");
}

}  // namespace parlevo
