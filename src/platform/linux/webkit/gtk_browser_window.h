#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/browser_window.h"
#include "platform/linux/webkit/browser_resource.h"
#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

class ExtraTrust;
class FirstLoadGate;

// One GTK window with its web view. The default-context thread; its reports go there to
// the events with the user data it was made with. Destroying the object (even from inside
// one of its reports) disconnects every signal at once and destroys the GTK window on a
// later turn of the default context. Its GLib callbacks are noexcept: an exception ends
// the process here rather than unwind through GLib into the code that iterates the
// context.
class GtkBrowserWindow final {
 public:
  GtkBrowserWindow(LoadedResource resource, const ParlevoWebKitWindowEvents& events, void* user,
                   const ExtraTrust& trust, FirstLoadGate& loads, void (*log)(const char* line));
  ~GtkBrowserWindow();
  GtkBrowserWindow(const GtkBrowserWindow&) = delete;
  GtkBrowserWindow& operator=(const GtkBrowserWindow&) = delete;

  void setTitle(const char* title);
  void setFloating();
  void setSize(double width, double height);
  void show();
  void setShowRule(const ShowRule& rule);
  void hide();
  bool isVisible() const;
  // The view's own text, null before the first load.
  const char* url() const;
  void load(const std::string& url);

 private:
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) noexcept;
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self) noexcept;
  static gboolean onTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self) noexcept;
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) noexcept;
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self) noexcept;
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self) noexcept;
  void connect(gpointer instance, const char* signal, GCallback callback);
  // What the extra anchors accept for the address's host as it is, the context
  // accepts before the load rather than after a refused handshake.
  void trustAhead(const std::string& url);
  // Runs settle() once the view's signals for the load that just ended are all in.
  void settleLater();
  static gboolean onSettle(gpointer self) noexcept;
  void settle();
  // Shows the window when the main frame's address is one of `addresses`.
  void showFor(const ShowAddresses& addresses);

  GtkWindow* window_;
  WebKitWebView* view_;
  const ParlevoWebKitWindowEvents events_;
  void* const user_;
  const ExtraTrust& trust_;
  FirstLoadGate& loads_;
  void (*log_)(const char* line);
  std::vector<std::pair<gpointer, gulong>> handlers_;
  // The FINISHED that WebKit sends after a failed or cancelled load is no page.
  bool suppressFinish_ = false;
  // Accepted by the extra trust anchors: loaded again once the refused load ends.
  std::string retryURL_;
  std::string retriedURL_;
  // A load that ended cancelled: a dead end unless another load took its place.
  std::string cancelledURL_;
  // Asked for again after it ended cancelled, a bounded number of times.
  std::string reloadedURL_;
  int reloads_ = 0;
  // The last navigation asked for, and whether loading it again sends the same request.
  std::string navigationURL_;
  bool navigationRepeatable_ = false;
  // A load this object asked for whose start WebKit has not reported yet.
  bool ownLoadPending_ = false;
  // Our own load until it commits: the engine answers one it refuses (a port browsers
  // block) with a blank page and no failure.
  std::string requestedURL_;
  guint settleSource_ = 0;
  ShowRule showRule_;
};

}  // namespace parlevo
