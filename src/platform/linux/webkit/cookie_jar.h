#pragma once

#include <string>

#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

class WebSession;

// Deletes the web views' cookies through WebKit's asynchronous calls. The
// default-context thread. Their replies arrive through the default main context, which
// the plug-in iterates while it waits: the module runs no main loop of its own.
class CookieJar {
 public:
  explicit CookieJar(WebSession& session) : session_(session) {}

  // Each starts a deletion that calls done(user) once it has completed, unless it was
  // ended first; the caller ends it with end().
  ParlevoWebKitCookieCall* deleteAll(void (*done)(void* user), void* user);
  // Each cookie that would be sent to the address.
  ParlevoWebKitCookieCall* deleteForURL(const std::string& url, void (*done)(void* user),
                                        void* user);
  // Cancels what has not answered yet.
  static void end(ParlevoWebKitCookieCall* call);

 private:
  WebSession& session_;
};

}  // namespace parlevo
