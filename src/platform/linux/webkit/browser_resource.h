#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace parlevo {

class WebSession;

struct LoadedResource {
  GtkWindow* window = nullptr;  // a new toplevel, hidden; the caller destroys it
  WebKitWebView* webView = nullptr;
};

// Builds the named window resource compiled into this module. Its web view is made
// by the session, so it joins the shared web process. The default-context thread.
// Returns empty members when there is no such resource or it does not hold a window with
// a web view.
LoadedResource loadBrowserResource(const std::string& name, WebSession& session);

}  // namespace parlevo
