#pragma once

#include <functional>
#include <memory>
#include <string>

namespace parlevo {

// One request that reached a loopback server.
struct LoopbackRequest {
  std::string method;  // "GET", "POST", ...
  std::string host;    // the Host header as the browser sent it
  std::string path;    // without the query
  std::string query;   // as sent, without its "?"; empty when there is none
  std::string body;    // as sent
};

// The answer: an HTML page in UTF-8 that nobody caches and that sends no referrer on.
struct LoopbackAnswer {
  int status = 200;
  std::string html;
  std::string location;  // non-empty: a redirect (status 303 or 302) to it
};

// Main thread, as a platform callback of the main queue: the answer goes back once it
// returns.
using LoopbackHandler = std::function<LoopbackAnswer(const LoopbackRequest&)>;

// A server listening on 127.0.0.1. Destroying it (main thread) stops listening at once,
// so that the port is free when the destructor returns; answers already computed are
// still sent, and the handler is not called again.
class LoopbackServer {
 public:
  virtual ~LoopbackServer() = default;
  virtual int port() const = 0;
};

struct LoopbackListen {
  std::unique_ptr<LoopbackServer> server;  // null when listening failed
  std::string error;                       // why, when it failed
};

// Opens small HTTP servers on the loopback address 127.0.0.1, never on another
// interface. Main thread.
class LoopbackListener {
 public:
  virtual ~LoopbackListener() = default;
  // At `port`, or a free port for 0.
  virtual LoopbackListen listen(int port, LoopbackHandler handler) = 0;
};

}  // namespace parlevo
