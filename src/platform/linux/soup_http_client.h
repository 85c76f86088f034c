#pragma once

#include <libsoup/soup.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/http_client.h"
#include "platform/linux/extra_trust.h"

namespace parlevo {

// HTTP on libsoup 3. Asynchronous exchanges run on the default main context, so their
// callbacks arrive on the main thread when it is iterated; each synchronous send gets
// a session and a main context of its own on the calling thread.
class SoupHttpClient final : public HttpClient {
 public:
  SoupHttpClient() = default;
  ~SoupHttpClient() override;
  SoupHttpClient(const SoupHttpClient&) = delete;
  SoupHttpClient& operator=(const SoupHttpClient&) = delete;

  void sendSynchronous(const HttpRequest& request, std::chrono::milliseconds timeout) override;
  bool sendAsynchronous(HttpRequest request,
                        std::shared_ptr<HttpConnectionDelegate> delegate) override;

 private:
  // The trust of the current host settings, rebuilt when the file named there changes.
  std::shared_ptr<const ExtraTrust> extraTrust();
  SoupSession* mainSession();

  SoupSession* mainSession_ = nullptr;  // main thread only
  std::mutex trustMutex_;
  std::string trustFile_;
  std::shared_ptr<const ExtraTrust> trust_;
};

}  // namespace parlevo
