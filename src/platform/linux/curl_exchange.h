#pragma once

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/http_client.h"
#include "platform/linux/curl_library.h"

namespace parlevo {

// False for a request no exchange is started for: not http(s), a bad method, header
// name or value. Any thread; needs no libcurl.
bool isExpressible(const HttpRequest& request);

// One exchange, on the HTTP thread from its preparation to its end: its easy handle,
// the redirects it follows itself and what it reports. An asynchronous exchange
// reports to its delegate on the main thread; a synchronous one only wakes its caller.
class CurlExchange {
 public:
  // What a synchronous caller waits on.
  struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  using Clock = std::chrono::steady_clock;

  CurlExchange(HttpRequest request, std::shared_ptr<HttpConnectionDelegate> delegate);
  CurlExchange(HttpRequest request, std::shared_ptr<Waiter> waiter, Clock::time_point deadline);
  // Wakes a synchronous caller; a delegate still held has had no last callback and
  // gets none.
  ~CurlExchange();
  CurlExchange(const CurlExchange&) = delete;
  CurlExchange& operator=(const CurlExchange&) = delete;

  // Reads the body's file and makes the easy handle; false with `failure` set.
  // `caFile`: the CURLOPT_CAINFO to set, empty for libcurl's own. `ioTimeout` bounds
  // the connection and each stall of the transfer.
  bool prepare(const CurlLibrary& curl, const std::string& caFile,
               std::chrono::milliseconds ioTimeout, std::string& failure);
  CURL* handle() const { return easy_; }
  bool expired(Clock::time_point now) const { return waiter_ != nullptr && now >= deadline_; }

  // The transfer ended with `result`, the handle out of its multi handle. True when it
  // goes on to a redirect target: the handle is set for it and must be added again.
  // Otherwise the end is reported.
  bool ended(CURLcode result);
  // Reports a failure (asynchronous exchanges); nothing more is reported after it.
  void fail(const std::string& description);

 private:
  struct Hop {
    std::string url;
    bool asGet;
  };
  static size_t onData(char* data, size_t size, size_t count, void* exchange);
  bool setHop();
  // The redirect this hop's answer asks for and the client follows, decided once per hop.
  const std::optional<Hop>& redirect();
  std::optional<Hop> findRedirect() const;
  std::string originOf(const char* url) const;
  void respond();

  HttpRequest request_;
  std::shared_ptr<HttpConnectionDelegate> delegate_;
  std::shared_ptr<Waiter> waiter_;
  Clock::time_point deadline_;
  const CurlLibrary* curl_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  bool authorization_ = false;
  int hops_ = 0;
  bool responded_ = false;
  std::optional<std::optional<Hop>> redirect_;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace parlevo
