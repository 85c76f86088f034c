#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace parlevo::bench {

// The engine's own floor: one WebKitGTK web view in a hidden window, with a website data
// manager like the plug-in's (data folder, SQLite cookies) and nothing else of ours.
// Main thread; the caller pumps the default main context.
class BareWebView {
 public:
  // Initialises GTK as the plug-in's module does, and trusts the certificate in
  // `certificateFile` for `host` from the start. Throws without a display.
  BareWebView(const std::string& certificateFile, const std::string& host);
  BareWebView(const BareWebView&) = delete;
  BareWebView& operator=(const BareWebView&) = delete;

  // Starts a load. When showOnFinish, the window is shown once that first page has
  // finished, as the login window shows a page that needs the user.
  void load(const std::string& address, bool showOnFinish = false);
  // The address of the last finished main-frame load, or empty.
  const std::string& finished() const { return finished_; }
  // Runs the default main context without blocking until a finished load's address
  // holds `part` (true) or the limit passes.
  bool pumpUntilFinished(const std::string& part, std::chrono::milliseconds limit);

 private:
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string finished_;
  bool showOnFinish_ = false;
};

}  // namespace parlevo::bench
