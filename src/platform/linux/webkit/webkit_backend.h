#pragma once

#include <chrono>
#include <string>

#include "platform/browser_window.h"

// The narrow interface between the plug-in and libparlevo-webkit.so. The module is
// loaded on demand and never unloaded; it shares no globals with the plug-in, so
// everything it needs comes in through WebKitHost. Both sides are built together
// from this tree with one compiler, which keeps the C++ types below compatible.

namespace parlevo {

struct WebKitHost {
  // Writes one fixed line to the plug-in's log. Any thread.
  void (*log)(const char* line) = nullptr;
  // Where the web views keep cookies and website data, and their cache: private
  // folders that exist.
  std::string dataDirectory;
  std::string cacheDirectory;
  // PEM trust anchors that web views accept besides the system's; empty for none.
  std::string extraCaFile;
};

// Everything below runs on the thread that opened the module, the one that iterates
// the default main context, and calls back on it.
class WebKitBackend : public BrowserWindows {
 public:
  // Bounded waits: true when the cookie store answered within the limit.
  virtual bool deleteAllCookies(std::chrono::milliseconds limit) = 0;
  virtual bool deleteCookiesForURL(const std::string& url, std::chrono::milliseconds limit) = 0;
};

// The module's one entry point. Returns the process-wide back end (the same one on
// every call), or null with *error set to a short fixed reason.
using WebKitOpenFunction = WebKitBackend* (*)(const WebKitHost* host, std::string* error);
inline constexpr const char* kWebKitOpenSymbol = "parlevoWebKitOpen";
// The SQLite cookie file in the data folder.
inline constexpr const char* kCookiesFileName = "cookies.sqlite";

}  // namespace parlevo
