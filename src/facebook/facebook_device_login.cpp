/*
 * Runs a login by device code as a chain of HTTP exchanges, one awaited at a time. start() posts
 * for the code, codeArrived() passes it to the parent and begins polling, and answered() either
 * schedules the next poll or ends the login. send() numbers each exchange and exchange_ holds the
 * awaited number, so late answers and time limits are ignored. Delayed work and exchanges hold
 * only weak pointers, so the object must be owned by a shared_ptr before start() is called.
 */
#include "facebook/facebook_device_login.h"

#include <string_view>
#include <utility>

#include "facebook/facebook.h"
#include "facebook/facebook_endpoints.h"
#include "platform/http_client.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/system_browser.h"
#include "support/log_line.h"
#include "support/url_query.h"

namespace parlevo {

namespace {
constexpr const char* kExpired = "the code expired before the login was approved";

constexpr const char* kFailed = "the device login failed: ";

// Gathers one exchange's last response and hands it to the login, if it is still there.
class DeviceExchange final : public HttpConnectionDelegate {
 public:
  DeviceExchange(std::weak_ptr<FacebookDeviceLogin> login, unsigned number)
      : login_(std::move(login)), number_(number) {}

  void didReceiveResponse(int status) override {
    status_ = status;
    // A further response on the same exchange starts over, so its body never mixes with earlier
    // bytes.
    body_.clear();
  }
  void didReceiveData(std::string_view bytes) override {
    // One byte past the longest answer is enough to refuse it.
    if (body_.size() > kLongestDeviceAnswer) return;
    // The guard above keeps the size at or below the limit, so this count is at least 1 and cannot
    // wrap.
    body_.append(bytes.substr(0, kLongestDeviceAnswer + 1 - body_.size()));
  }
  void didFinishLoading() override {
    if (auto login = login_.lock()) login->answered(number_, status_, body_);
  }
  void didFailWithError(const std::string& description) override {
    if (auto login = login_.lock()) login->failed(number_, description);
  }

 private:
  std::weak_ptr<FacebookDeviceLogin> login_;
  unsigned number_;
  int status_ = 0;
  std::string body_;
};

}  // namespace

FacebookDeviceLogin::FacebookDeviceLogin(std::weak_ptr<Facebook> parent, const std::string& appId,
                                         const std::string& clientToken,
                                         std::optional<std::string> permissions)
    : parent_(std::move(parent)),
      clientToken_(clientToken),
      accessToken_(appId + "|" + clientToken),
      permissions_(std::move(permissions)),
      loginAddress_(endpoints::facebookDeviceLogin()),
      statusAddress_(endpoints::facebookDeviceLoginStatus()) {}

void FacebookDeviceLogin::start() {
  std::string body = "access_token=" + urlEncodeValue(accessToken_);
  if (permissions_) body += "&scope=" + urlEncodeValue(*permissions_);
  send(loginAddress_, std::move(body));
}

void FacebookDeviceLogin::send(const std::string& url, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = std::move(body);
  const unsigned number = ++lastExchange_;
  // Set before the request goes out, so an answer that arrives during the call already matches.
  // Numbers start at 1, which leaves 0 to mean none.
  exchange_ = number;
  std::weak_ptr<FacebookDeviceLogin> self = weak_from_this();
  if (!platform().http->sendAsynchronous(std::move(request),
                                         std::make_shared<DeviceExchange>(self, number))) {
    fail("the request could not be sent");
    return;
  }
  // This timer is not cancelled by an answer. If exchange 1 was answered and 2 is awaited, the
  // timer for 1 passes a number that failed() ignores.
  platform().mainQueue->postAfter(kRequestLimit, [self, number] {
    if (auto login = self.lock()) {
      login->failed(number, "no answer from the service within " +
                                std::to_string(kRequestLimit.count()) + " seconds");
    }
  });
}

void FacebookDeviceLogin::answered(unsigned exchange, int status, const std::string& body) {
  if (ended_ || exchange != exchange_) return;
  // Cleared before the answer is handled, so a repeat of it or its time limit finds no match.
  exchange_ = 0;
  if (!code_) {
    DeviceCodeAnswer answer = readDeviceCodeAnswer(status, body);
    if (!answer.code) {
      fail(answer.failure);
      return;
    }
    codeArrived(*answer.code);
    return;
  }
  DeviceStatusAnswer answer = readDeviceStatusAnswer(status, body);
  switch (answer.kind) {
    case DeviceStatusAnswer::Kind::TooFast:
      // The longer wait stays for later polls: an interval of 5 seconds becomes 10, then 15 after
      // a second such answer.
      interval_ += kSlowDown;
      [[fallthrough]];
    case DeviceStatusAnswer::Kind::Pending:
      pollAfterInterval();
      return;
    case DeviceStatusAnswer::Kind::Expired:
      fail(kExpired);
      return;
    case DeviceStatusAnswer::Kind::Failed:
      fail(answer.failure);
      return;
    case DeviceStatusAnswer::Kind::Token:
      // Ending first makes the code's expiry timer do nothing when it fires.
      ended_ = true;
      if (auto client = parent_.lock()) {
        client->setAccessToken(answer.token, answer.expiresIn, permissions_, std::nullopt);
      }
      return;
  }
}

void FacebookDeviceLogin::failed(unsigned exchange, const std::string& description) {
  if (ended_ || exchange != exchange_) return;
  fail(description);
}

void FacebookDeviceLogin::codeArrived(const DeviceCode& code) {
  code_ = code;
  interval_ = code.interval;
  std::weak_ptr<FacebookDeviceLogin> self = weak_from_this();
  // One timer covers all the polls. It checks ended_ rather than an exchange number, because it
  // must also work between polls, when exchange_ is 0.
  platform().mainQueue->postAfter(code.expiresIn, [self] {
    if (auto login = self.lock(); login && !login->ended_) {
      login->fail(kExpired);
    }
  });
  if (auto client = parent_.lock()) client->notifyDelegateForDeviceCode(deviceCodeMessage(code));
  // The service's address, but only as a web page: the browser is never handed a scheme
  // that another program would take.
  if (code.verificationUri.rfind("https://", 0) == 0) {
    platform().browser->open(code.verificationUri, [](std::optional<std::string> failure) {
      if (failure) logLine("the device login page was not opened in the browser: %@", {*failure});
    });
  } else {
    logLine("the device login page was not opened in the browser: not an https address");
  }
  // Polling starts whether or not the page opened, since the parent has been given the code
  // message too.
  pollAfterInterval();
}

void FacebookDeviceLogin::pollAfterInterval() {
  // The wait runs from the last answer, not the last request, and polls are scheduled only here,
  // so two never overlap.
  platform().mainQueue->postAfter(interval_, [self = weak_from_this()] {
    if (auto login = self.lock(); login && !login->ended_) login->poll();
  });
}

void FacebookDeviceLogin::poll() {
  send(statusAddress_,
       "access_token=" + urlEncodeValue(accessToken_) + "&code=" + urlEncodeValue(code_->code));
}

void FacebookDeviceLogin::fail(const std::string& why) {
  // From here on, answers, time limits and waiting polls all return early, so none of them reports
  // again.
  ended_ = true;
  exchange_ = 0;
  // A service that echoed a secret back gets its words dropped.
  const bool echoes = why.find(clientToken_) != std::string::npos ||
                      (code_ && why.find(code_->code) != std::string::npos);
  std::string text = kFailed + (echoes ? std::string("the service refused it") : why);
  if (auto client = parent_.lock()) client->notifyDelegateForToken(std::nullopt, text);
}

}  // namespace parlevo
