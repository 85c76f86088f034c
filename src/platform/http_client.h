#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parlevo {

struct HttpRequest {
  std::string method;
  std::string url;
  // In order; a repeated name adds a value.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Read by the client on its own thread, never on the main one, and inserted into
  // `body` at `bodyFileAt`; a file that cannot be read inserts nothing.
  std::optional<std::string> bodyFile = std::nullopt;
  size_t bodyFileAt = 0;
};

// Callbacks of one asynchronous exchange, on the main thread. Either any number of
// responses and data chunks then one finish, or one failure.
class HttpConnectionDelegate {
 public:
  virtual ~HttpConnectionDelegate() = default;
  virtual void didReceiveResponse(int status) = 0;
  virtual void didReceiveData(std::string_view bytes) = 0;
  virtual void didFinishLoading() = 0;
  virtual void didFailWithError(const std::string& description) = 0;
};

// HTTP and HTTPS with certificates checked against the system's trust and the
// extra trust anchors of the host settings.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Any thread but the main one: blocks until the exchange ends or the time-out
  // passes. The answer is not needed by any caller.
  virtual void sendSynchronous(const HttpRequest& request, std::chrono::milliseconds timeout) = 0;

  // Main thread. False when the exchange could not be started; then no callback comes.
  // The client keeps the delegate until its last callback has returned. A request with
  // an Authorization header follows a redirect only to the same scheme, host and port;
  // any other redirect answer is the exchange's answer.
  virtual bool sendAsynchronous(HttpRequest request,
                                std::shared_ptr<HttpConnectionDelegate> delegate) = 0;
};

}  // namespace parlevo
