#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/webkit/first_load_gate.h"

namespace parlevo {

// The one web context of the process: a website data manager under the plug-in's
// data folder with SQLite cookies, no disk cache, every web view in one web process,
// and one settings object for all views (CPU painting where there is no GPU). The
// default-context thread; lives until the process ends.
class WebSession {
 public:
  WebSession(const std::string& dataDirectory, const std::string& cacheDirectory);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;

  // A new view in the web process of the hidden view below.
  WebKitWebView* newWebView();
  // Once, at the latest with the first view: a hidden view that lives as long as the
  // session loads a blank page and every other view is related to it, so the one web
  // process starts with it and lasts as long.
  void prewarm();

  WebKitWebContext* context() const { return context_; }
  WebKitWebsiteDataManager* dataManager() const { return manager_; }
  WebKitCookieManager* cookieManager() const;
  // Where the views' windows start their loads.
  FirstLoadGate& loads() { return loads_; }

 private:
  WebKitWebsiteDataManager* manager_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  WebKitWebView* anchorView_ = nullptr;
  FirstLoadGate loads_{std::chrono::seconds(5)};
};

}  // namespace parlevo
