#pragma once

#include <chrono>
#include <string>

namespace parlevo {

class WebSession;

// Deletes the web views' cookies, waiting a bounded time for WebKit's asynchronous
// calls. Main thread. While it waits it runs only what those calls need, never a
// task of the plug-in's main queue (the caller holds the queue).
class CookieJar {
 public:
  explicit CookieJar(WebSession& session) : session_(session) {}

  // True when the deletion completed within the limit.
  bool deleteAll(std::chrono::milliseconds limit);
  bool deleteForURL(const std::string& url, std::chrono::milliseconds limit);

 private:
  WebSession& session_;
};

}  // namespace parlevo
