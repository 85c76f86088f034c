// Implements HttpClient on libcurl's multi interface, driven by one HTTP thread. The
// thread opens libcurl itself, so that neither the load of the plug-in nor the main
// thread waits on the dynamic loader. Nothing fallible is made per request but what
// the exchange needs (its easy handle, its connection): one that cannot get them
// fails to its delegate, a synchronous one is dropped.
#include "platform/linux/curl_http_client.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/linux/app_paths.h"
#include "platform/linux/curl_exchange.h"
#include "platform/linux/curl_library.h"
#include "platform/linux/curl_trust_bundle.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {
// Far longer than one turn of the thread, which never blocks but in its poll.
constexpr std::chrono::seconds kStopLimit{5};
// libcurl's own timers wake the poll sooner when a transfer has one; new exchanges and
// the stop wake it at once.
constexpr int kIdlePollMs = 3'600'000;
constexpr int kUnwokenPollMs = 50;
constexpr const char* kCancelled = "cancelled";

std::string builtInBundle(const CurlLibrary& curl) {
  const curl_version_info_data* info = curl.version_info(CURLVERSION_SEVENTH);
  if (info == nullptr || info->age < CURLVERSION_SEVENTH || info->cainfo == nullptr) return {};
  return info->cainfo;
}
}  // namespace

// The exit handler's way to the client. A handler cannot be removed, so this outlives
// a client that goes before the process does.
struct CurlHttpClient::ExitLink {
  std::mutex mutex;
  CurlHttpClient* client;
};

CurlHttpClient::CurlHttpClient(Options options)
    : options_(std::move(options)), exitLink_(new ExitLink{{}, this}) {}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(exitLink_->mutex);
    exitLink_->client = nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = Stop::cancel;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  if (!exitRegistered_) delete exitLink_;
  for (auto& exchange : pending_) exchange->fail(kCancelled);
}

void CurlHttpClient::sendSynchronous(const HttpRequest& request,
                                     std::chrono::milliseconds timeout) {
  if (!isExpressible(request)) return;
  const auto deadline = CurlExchange::Clock::now() + timeout;
  auto waiter = std::make_shared<CurlExchange::Waiter>();
  auto exchange = std::make_unique<CurlExchange>(request, waiter, deadline);
  if (!enqueue(exchange)) return;
  std::unique_lock lock(waiter->mutex);
  waiter->changed.wait_until(lock, deadline, [&] { return waiter->done; });
}

bool CurlHttpClient::sendAsynchronous(HttpRequest request,
                                      std::shared_ptr<HttpConnectionDelegate> delegate) {
  if (!delegate || !platform().mainQueue->isMainThread() || !isExpressible(request)) return false;
  auto exchange = std::make_unique<CurlExchange>(std::move(request), std::move(delegate));
  if (!enqueue(exchange)) exchange->fail("the HTTP thread could not be started");
  return true;
}

bool CurlHttpClient::enqueue(std::unique_ptr<CurlExchange>& exchange) {
  std::unique_lock lock(mutex_);
  if (stop_ != Stop::no) return false;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      return false;  // a later request tries again
    }
  }
  // Read on a sending thread, once: the HTTP thread never reads the environment, which
  // the game may change meanwhile.
  if (!extraTrust_) extraTrust_ = extraTrustFile();
  pending_.push_back(std::move(exchange));
  lock.unlock();
  wake();
  return true;
}

void CurlHttpClient::wake() {
  std::lock_guard lock(mutex_);
  // Safe from any thread while the multi handle lives.
  if (multi_ != nullptr) curl_->multi_wakeup(multi_);
  changed_.notify_all();
}

void CurlHttpClient::run() {
  std::string failure;
  // Tried again for each later batch of requests: a load that failed for want of file
  // descriptors may succeed later. Logged once.
  for (bool logged = false; !load(failure); logged = true) {
    if (!logged) logLine("HTTP is unavailable: %@", {logValue(std::string_view(failure))});
    if (!refuseAndWait("HTTP is unavailable: " + failure)) return;
  }
  serve();
}

bool CurlHttpClient::load(std::string& failure) {
  std::unique_ptr<CurlLibrary> curl = CurlLibrary::open(options_.libraries, failure);
  if (curl == nullptr) return false;
  if (curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    failure = "libcurl could not be initialised";
    return false;
  }
  CURLM* multi = curl->multi_init();
  if (multi == nullptr) {
    failure = "libcurl's multi handle could not be made";
    return false;
  }
  // Without its wake-up pair (no descriptor was left when it was made) the thread polls
  // often instead of waiting to be woken.
  wakes_ = curl->multi_wakeup(multi) == CURLM_OK;
  // Registered after libcurl and its TLS library registered theirs, so that it runs
  // before them: the thread is parked before their state goes.
  exitRegistered_ = on_exit(&CurlHttpClient::stopAtExit, exitLink_) == 0;
  std::lock_guard lock(mutex_);
  curl_ = std::move(curl);
  multi_ = multi;
  return true;
}

bool CurlHttpClient::refuseAndWait(const std::string& failure) {
  std::unique_lock lock(mutex_);
  auto refused = std::exchange(pending_, {});
  lock.unlock();
  for (auto& exchange : refused) exchange->fail(failure);
  refused.clear();
  lock.lock();
  changed_.wait(lock, [this] { return !pending_.empty() || stop_ != Stop::no; });
  if (stop_ == Stop::park) parkHere(lock);
  return stop_ == Stop::no;
}

void CurlHttpClient::serve() {
  CurlTrustBundle trust(options_.systemBundle.empty() ? builtInBundle(*curl_)
                                                      : options_.systemBundle);
  Running running;
  std::unique_lock lock(mutex_);
  while (stop_ == Stop::no) {
    auto fresh = std::exchange(pending_, {});
    lock.unlock();
    for (auto& exchange : fresh) start(std::move(exchange), trust, running);
    int active = 0;
    curl_->multi_perform(multi_, &active);
    collectEnded(running);
    curl_->multi_poll(multi_, nullptr, 0, wakes_ ? kIdlePollMs : kUnwokenPollMs, nullptr);
    lock.lock();
  }
  if (stop_ == Stop::park) parkHere(lock);
  lock.unlock();
  for (auto& exchange : running) {
    curl_->multi_remove_handle(multi_, exchange->handle());
    exchange->fail(kCancelled);
  }
  running.clear();
  lock.lock();
  curl_->multi_cleanup(multi_);
  multi_ = nullptr;
}

void CurlHttpClient::start(std::unique_ptr<CurlExchange> exchange, CurlTrustBundle& trust,
                           Running& running) {
  if (exchange->expired(CurlExchange::Clock::now())) return;
  std::string caFile;
  std::string failure = "the extra trust anchors could not be prepared";
  // Set before the first exchange was queued, never changed after.
  if (trust.caFileFor(*extraTrust_, caFile) &&
      exchange->prepare(*curl_, caFile, options_.ioTimeout, failure)) {
    if (curl_->multi_add_handle(multi_, exchange->handle()) == CURLM_OK) {
      running.push_back(std::move(exchange));
      return;
    }
    failure = "the HTTP exchange could not be started";
  }
  exchange->fail(failure);
}

void CurlHttpClient::collectEnded(Running& running) {
  int queued = 0;
  while (CURLMsg* message = curl_->multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message goes with the handle's removal.
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    curl_->multi_remove_handle(multi_, easy);
    auto it = std::find_if(running.begin(), running.end(),
                           [easy](const auto& exchange) { return exchange->handle() == easy; });
    if (it == running.end()) continue;
    if ((*it)->ended(result)) {
      if (curl_->multi_add_handle(multi_, easy) == CURLM_OK) continue;
      (*it)->fail("the redirect could not be followed");
    }
    running.erase(it);
  }
}

void CurlHttpClient::parkHere(std::unique_lock<std::mutex>& lock) {
  // Parked for good: returning would run this thread's exit-time destructors while the
  // process tears down.
  parked_ = true;
  changed_.notify_all();
  for (;;) changed_.wait(lock);
}

void CurlHttpClient::stopAtExit(int status, void* link) {
  auto* exitLink = static_cast<ExitLink*>(link);
  std::lock_guard lock(exitLink->mutex);
  if (exitLink->client != nullptr) exitLink->client->stopForExit(status);
}

void CurlHttpClient::stopForExit(int status) {
  std::unique_lock lock(mutex_);
  // Exit called from libcurl's own callbacks on this thread cannot wait for it.
  if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
  // Exchanges still pending are dropped: no delegate hears of them after teardown.
  stop_ = Stop::park;
  if (multi_ != nullptr) curl_->multi_wakeup(multi_);
  changed_.notify_all();
  if (changed_.wait_for(lock, kStopLimit, [this] { return parked_; })) return;
  // Still inside libcurl: no exit handler may run under it.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace parlevo
