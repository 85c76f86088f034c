#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace parlevo {

// The one web context of the process: a website data manager under the plug-in's
// data folder with SQLite cookies, no disk cache, every web view in one web process,
// and one settings object for all views (CPU painting where there is no GPU). Main
// thread; lives until the process ends.
class WebSession {
 public:
  WebSession(const std::string& dataDirectory, const std::string& cacheDirectory);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  // A new view that shares the web process of the views still alive, if any.
  WebKitWebView* newWebView();
  // Once: a hidden view that lives as long as the session loads a blank page, so the
  // web process is up before the first window and every later view shares it.
  void prewarm();

  WebKitWebContext* context() const { return context_; }
  WebKitWebsiteDataManager* dataManager() const { return manager_; }
  WebKitCookieManager* cookieManager() const;

 private:
  static void forgetView(gpointer session, GObject* view);

  WebKitWebsiteDataManager* manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::vector<WebKitWebView*> liveViews_;  // weak: removed as each view is finalized
  WebKitWebView* warmView_ = nullptr;
};

}  // namespace parlevo
