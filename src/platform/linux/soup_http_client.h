#pragma once

#include <libsoup/soup.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/http_client.h"
#include "platform/linux/extra_trust.h"

namespace parlevo {

// HTTP on libsoup 3. Each asynchronous exchange runs on a thread of its own and
// delivers its callbacks as platform callbacks of the main queue, so they arrive on
// the main thread at its next turn; each synchronous send gets a session and a main context
// of its own on the calling thread. Exchanges in flight when the client goes end with
// a cancellation failure.
class SoupHttpClient final : public HttpClient {
 public:
  SoupHttpClient() = default;
  ~SoupHttpClient() override;
  SoupHttpClient(const SoupHttpClient&) = delete;
  SoupHttpClient& operator=(const SoupHttpClient&) = delete;

  void sendSynchronous(const HttpRequest& request, std::chrono::milliseconds timeout) override;
  bool sendAsynchronous(HttpRequest request,
                        std::shared_ptr<HttpConnectionDelegate> delegate) override;

  // The asynchronous exchanges not ended yet, shared with their threads.
  struct InFlight {
    std::mutex mutex;
    std::set<GCancellable*> cancellables;
  };

 private:
  // The trust of the current host settings, rebuilt when the file named there changes.
  std::shared_ptr<const ExtraTrust> extraTrust();

  std::shared_ptr<InFlight> inFlight_ = std::make_shared<InFlight>();
  std::mutex trustMutex_;
  std::string trustFile_;
  std::shared_ptr<const ExtraTrust> trust_;
};

}  // namespace parlevo
