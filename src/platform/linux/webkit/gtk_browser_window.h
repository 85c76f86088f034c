#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/browser_window.h"
#include "platform/linux/webkit/browser_resource.h"

namespace parlevo {

class ExtraTrust;
class FirstLoadGate;

// One GTK window with its web view, as BrowserWindow. Main thread; callbacks arrive
// there, through weak references to the owner and the delegate. Destroying the
// object (even from inside one of its callbacks) disconnects every signal at once
// and destroys the GTK window on a later turn of the main loop.
class GtkBrowserWindow final : public BrowserWindow {
 public:
  GtkBrowserWindow(LoadedResource resource, std::weak_ptr<BrowserWindowOwner> owner,
                   const ExtraTrust& trust, FirstLoadGate& loads, void (*log)(const char* line));
  ~GtkBrowserWindow() override;
  GtkBrowserWindow(const GtkBrowserWindow&) = delete;
  GtkBrowserWindow& operator=(const GtkBrowserWindow&) = delete;

  void setTitle(const std::string& title) override;
  void setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) override;
  void setFloating() override;
  Rect frame() const override;
  void setFrame(const Rect& frame, bool display, bool animate) override;
  void show() override;
  void setShowRule(const ShowRule& rule) override;
  void hide() override;
  bool isVisible() const override;
  std::optional<std::string> url() const override;
  void load(const std::string& url) override;

 private:
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static gboolean onTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  void connect(gpointer instance, const char* signal, GCallback callback);
  // Runs settle() once the view's signals for the load that just ended are all in.
  void settleLater();
  static gboolean onSettle(gpointer self);
  void settle();
  // Shows the window when the main frame's address is one of `addresses`.
  void showFor(const ShowAddresses& addresses);
  // The lower edge of the primary monitor in GTK's top-down coordinates.
  double screenBottom() const;

  GtkWindow* window_;
  WebKitWebView* view_;
  std::weak_ptr<BrowserWindowOwner> owner_;
  std::weak_ptr<BrowserWindowDelegate> delegate_;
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
