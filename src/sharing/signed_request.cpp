/*
 * Turns a game's request into an HTTP request bearing an account's token, sends it and reports the
 * result. signedRequest encodes the parameters and places them by method; performSignedRequest
 * hands the request to the HTTP client with a SignedRequestConnection, which gathers the body and
 * queues the outcome. Callers check the method and the scheme beforehand, as signedRequest tests
 * neither.
 */
#include "sharing/signed_request.h"

#include <memory>
#include <utility>

#include "host/host_message.h"
#include "host/message_names.h"
#include "platform/platform.h"
#include "support/url_query.h"
#include "support/utf8.h"

namespace parlevo {

namespace {

using messages::sharing::kReceiver;

// A string is used without JSON quotes; other values use their JSON text, such as 5, true or null.
std::string formText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Keys and values are encoded separately, so an '&' or '=' inside them cannot split a pair.
// {"b":2,"a":"x"} gives "a=x&b=2"; anything but an object gives an empty text.
std::string formEncoded(const std::optional<nlohmann::json>& parameters) {
  std::string out;
  if (!parameters || !parameters->is_object()) return out;
  for (const auto& [key, value] : parameters->items()) {
    if (!out.empty()) out += '&';
    out += urlEncodeValue(key) + '=' + urlEncodeValue(formText(value));
  }
  return out;
}

// "page?x=1#top" with "a=2" gives "page?x=1&a=2", and plain "page" gives "page?a=2". An empty
// query returns the address untouched, fragment included.
std::string withQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  // The fragment never leaves the client, so the query goes before it.
  const size_t fragment = url.find('#');
  std::string base = url.substr(0, fragment);
  base += base.find('?') == std::string::npos ? '?' : '&';
  base += query;
  return base;
}

void reportFailure(const std::string& description) {
  queueHostMessage(kReceiver, messages::sharing::kRequestFailed, description);
}

// Collects the answer and reports once: the body when the exchange finished, whatever
// its status, or the transport error.
class SignedRequestConnection final : public HttpConnectionDelegate {
 public:
  // A further response discards the bytes gathered so far, so only the last one's body is
  // reported.
  void didReceiveResponse(int) override { body_.clear(); }
  void didReceiveData(std::string_view bytes) override { body_.append(bytes); }
  void didFinishLoading() override {
    // exchange tests and sets the flag in one step, so a second finish or a later error is
    // ignored.
    if (std::exchange(reported_, true)) return;
    std::optional<std::string> param;
    // A body that is not valid UTF-8 still counts as success, but the message then carries no
    // text.
    if (isValidUtf8(body_)) param = std::move(body_);
    queueHostMessage(kReceiver, messages::sharing::kRequestSucceeded, std::move(param));
  }
  void didFailWithError(const std::string& description) override {
    if (!std::exchange(reported_, true)) reportFailure(description);
  }

 private:
  std::string body_;
  bool reported_ = false;
};

}  // namespace

bool isSupportedRequestMethod(int32_t method) {
  return method >= 0 && method <= 2;
}

bool isHttpsAddress(const std::string& url) {
  static constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  return true;
}

HttpRequest signedRequest(const std::string& url, int32_t method,
                          const std::optional<nlohmann::json>& parameters,
                          const std::string& accessToken) {
  static constexpr const char* kMethods[] = {"GET", "POST", "DELETE"};
  HttpRequest request;
  request.method = kMethods[method];
  const std::string form = formEncoded(parameters);
  // A POST keeps its address unchanged and gets the form header even when the body is empty.
  if (method == 1) {
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = form;
  } else {
    request.url = withQuery(url, form);
  }
  request.headers.emplace_back("Authorization", "Bearer " + accessToken);
  return request;
}

void performSignedRequest(HttpRequest request) {
  HttpClient* http = platform().http;
  // A single report relies on false meaning that the delegate will hear nothing about this
  // request.
  if (http == nullptr ||
      !http->sendAsynchronous(std::move(request), std::make_shared<SignedRequestConnection>())) {
    reportFailure("the request could not be started");
  }
}

}  // namespace parlevo
