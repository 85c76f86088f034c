#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_client.h"

namespace parlevo {

class CurlExchange;
class CurlTrustBundle;
struct CurlLibrary;

// HTTP on libcurl, opened at run time on first use. One HTTP thread drives one multi
// handle for every exchange, synchronous ones included; asynchronous callbacks come
// as platform callbacks of the main queue. Exchanges in flight when the client goes
// end with a cancellation failure; at process exit they are dropped instead.
class CurlHttpClient final : public HttpClient {
 public:
  struct Options {
    // Tried in order: libcurl's ABI 4 with either TLS library.
    std::vector<std::string> libraries = {"libcurl.so.4", "libcurl-gnutls.so.4"};
    // Bounds the connection and each stall of a transfer.
    std::chrono::milliseconds ioTimeout = std::chrono::seconds(60);
    // The system's PEM bundle joined with the extra anchors; empty for libcurl's own.
    std::string systemBundle;
  };

  CurlHttpClient() : CurlHttpClient(Options{}) {}
  explicit CurlHttpClient(Options options);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void sendSynchronous(const HttpRequest& request, std::chrono::milliseconds timeout) override;
  bool sendAsynchronous(HttpRequest request,
                        std::shared_ptr<HttpConnectionDelegate> delegate) override;

 private:
  enum class Stop { no, cancel, park };
  struct ExitLink;
  using Running = std::vector<std::unique_ptr<CurlExchange>>;

  // Takes the exchange unless the HTTP thread could not be started.
  bool enqueue(std::unique_ptr<CurlExchange>& exchange);
  void wake();
  // The HTTP thread.
  void run();
  void serve();
  void start(std::unique_ptr<CurlExchange> exchange, CurlTrustBundle& trust, Running& running);
  void collectEnded(Running& running);
  // Opens libcurl and makes the multi handle; false with `failure` set.
  bool load(std::string& failure);
  // Fails what is pending with `failure`, then waits for more; false once stopped.
  bool refuseAndWait(const std::string& failure);
  void parkHere(std::unique_lock<std::mutex>& lock);
  static void stopAtExit(int status, void* link);
  void stopForExit(int status);

  const Options options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<CurlExchange>> pending_;
  std::optional<std::string> extraTrust_;  // PARLEVO_EXTRA_CA_FILE, from the first sender
  Stop stop_ = Stop::no;
  bool parked_ = false;
  std::unique_ptr<CurlLibrary> curl_;
  void* multi_ = nullptr;  // the HTTP thread's, once made
  bool wakes_ = false;     // the HTTP thread's
  std::thread thread_;
  ExitLink* const exitLink_;     // kept for the process once its handler is registered
  bool exitRegistered_ = false;  // the HTTP thread's
};

}  // namespace parlevo
