// Implements one exchange on a libcurl easy handle. libcurl follows no redirect itself:
// the exchange does, so that one rule holds for every request. A 303, and a POST
// answered 301 or 302, go on as GET without a body; other hops send the request again.
// A request with an Authorization header goes on only within its scheme, host and
// port; otherwise the redirect answer is the answer. Does not keep cookies or log
// anything: addresses, headers and bodies may carry secrets.
#include "platform/linux/curl_exchange.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/ascii_case.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

// As many hops as libsoup and browsers follow.
constexpr int kMaxRedirects = 20;
constexpr long kBufferSize = 64 * 1024;

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool isValidHeader(const std::string& name, const std::string& value) {
  // A CR or LF would start a header of its own.
  return isToken(name) && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool hasHeader(const HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(), [&](const auto& header) {
    return equalsIgnoringAsciiCase(header.first, name);
  });
}

bool hasBody(const HttpRequest& request) {
  return !request.body.empty() || request.method == "POST" || request.method == "PUT";
}

// Runs `call` with the delegate on the main thread, as a platform callback of the main
// queue; calls posted from one thread run in the order posted. The delegate is let go
// once the call has returned.
void callOnMainThread(std::shared_ptr<HttpConnectionDelegate> delegate,
                      std::function<void(HttpConnectionDelegate&)> call) {
  platform().mainQueue->postCallback([delegate = std::move(delegate), call = std::move(call)] {
    try {
      call(*delegate);
    } catch (...) {
      logLine("HTTP delegate callback failed");
    }
  });
}

}  // namespace

bool isExpressible(const HttpRequest& request) {
  const std::string_view url = request.url;
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd + 3 == url.size()) return false;
  const std::string_view scheme = url.substr(0, schemeEnd);
  if (!equalsIgnoringAsciiCase(scheme, "http") && !equalsIgnoringAsciiCase(scheme, "https"))
    return false;
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; })) {
    return false;
  }
  return isToken(request.method) &&
         std::all_of(request.headers.begin(), request.headers.end(),
                     [](const auto& header) { return isValidHeader(header.first, header.second); });
}

CurlExchange::CurlExchange(HttpRequest request, std::shared_ptr<HttpConnectionDelegate> delegate)
    : request_(std::move(request)), delegate_(std::move(delegate)) {}

CurlExchange::CurlExchange(HttpRequest request, std::shared_ptr<Waiter> waiter,
                           Clock::time_point deadline)
    : request_(std::move(request)), waiter_(std::move(waiter)), deadline_(deadline) {}

CurlExchange::~CurlExchange() {
  if (easy_ != nullptr) curl_->easy_cleanup(easy_);
  if (headers_ != nullptr) curl_->slist_free_all(headers_);
  if (waiter_) {
    std::lock_guard lock(waiter_->mutex);
    waiter_->done = true;
    waiter_->changed.notify_all();
  }
}

bool CurlExchange::prepare(const CurlLibrary& curl, const std::string& caFile,
                           std::chrono::milliseconds ioTimeout, std::string& failure) {
  curl_ = &curl;
  if (request_.bodyFile) {
    // Read here, on the HTTP thread; a file that cannot be read adds nothing.
    std::string whole = request_.body.substr(0, request_.bodyFileAt);
    platform().files->appendContents(*request_.bodyFile, whole);
    whole.append(request_.body, std::min(request_.bodyFileAt, request_.body.size()));
    request_.body = std::move(whole);
    request_.bodyFile.reset();
  }
  authorization_ = hasHeader(request_, "Authorization");
  failure = "the HTTP exchange could not be prepared";
  easy_ = curl.easy_init();
  if (easy_ == nullptr) return false;
  auto append = [&](const std::string& line) {
    curl_slist* list = curl.slist_append(headers_, line.c_str());
    if (list != nullptr) headers_ = list;
    return list != nullptr;
  };
  bool ok = true;
  for (const auto& [name, value] : request_.headers) {
    // libcurl sets it from the body itself.
    if (equalsIgnoringAsciiCase(name, "Content-Length")) continue;
    // "Name;" is libcurl's way to send a header with an empty value.
    ok = ok && append(value.empty() ? name + ";" : name + ": " + value);
  }
  // None of libcurl's own additions: no form type the caller did not give, no wait
  // for a "100 Continue".
  if (!hasHeader(request_, "Content-Type")) ok = ok && append("Content-Type:");
  if (!hasHeader(request_, "Expect")) ok = ok && append("Expect:");
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl.easy_setopt(easy_, option, value) == CURLE_OK;
  };
  set(CURLOPT_PRIVATE, static_cast<void*>(this));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) set(CURLOPT_CAINFO, caFile.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ioTimeout.count()));
  // Ends a transfer that moves no byte for the I/O time-out.
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME,
      std::max(1L, static_cast<long>(std::chrono::ceil<std::chrono::seconds>(ioTimeout).count())));
  set(CURLOPT_ERRORBUFFER, static_cast<char*>(error_));
  set(CURLOPT_HTTPHEADER, headers_);
  // Answers decoded as a browser's would be.
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_BUFFERSIZE, kBufferSize);
  set(CURLOPT_WRITEFUNCTION, &CurlExchange::onData);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  return ok && setHop();
}

bool CurlExchange::setHop() {
  const std::string& method = request_.method;
  const bool body = hasBody(request_);
  bool ok = true;
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_->easy_setopt(easy_, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request_.url.c_str());
  set(CURLOPT_NOBODY, method == "HEAD" ? 1L : 0L);
  if (method != "HEAD") {
    if (body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
      set(CURLOPT_POSTFIELDS, request_.body.data());
    } else {
      set(CURLOPT_HTTPGET, 1L);
    }
  }
  const bool standard = method == "HEAD" || method == (body ? "POST" : "GET");
  set(CURLOPT_CUSTOMREQUEST, standard ? nullptr : method.c_str());
  if (waiter_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return false;
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  }
  error_[0] = '\0';
  redirect_.reset();
  return ok;
}

size_t CurlExchange::onData(char* data, size_t size, size_t count, void* exchange) {
  auto* self = static_cast<CurlExchange*>(exchange);
  const size_t length = size * count;
  // The answer of a hop followed is not the exchange's.
  if (self->redirect() || !self->delegate_) return length;
  self->respond();
  callOnMainThread(self->delegate_, [bytes = std::string(data, length)](HttpConnectionDelegate& d) {
    d.didReceiveData(bytes);
  });
  return length;
}

const std::optional<CurlExchange::Hop>& CurlExchange::redirect() {
  if (!redirect_) redirect_ = findRedirect();
  return *redirect_;
}

std::optional<CurlExchange::Hop> CurlExchange::findRedirect() const {
  long status = 0;
  curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
    return std::nullopt;
  }
  char* location = nullptr;
  curl_->easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
  if (hops_ >= kMaxRedirects || location == nullptr) return std::nullopt;
  const std::string to = originOf(location);
  // A credential never follows a redirect away from the origin it was meant for.
  if (to.empty() || (authorization_ && to != originOf(request_.url.c_str()))) return std::nullopt;
  const bool post = request_.method == "POST";
  return Hop{location, status == 303 || ((status == 301 || status == 302) && post)};
}

std::string CurlExchange::originOf(const char* url) const {
  CURLU* parsed = curl_->url();
  if (parsed == nullptr) return {};
  std::string origin;
  char* parts[3] = {};
  if (curl_->url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_->url_get(parsed, CURLUPART_SCHEME, &parts[0], 0) == CURLUE_OK &&
      curl_->url_get(parsed, CURLUPART_HOST, &parts[1], 0) == CURLUE_OK &&
      curl_->url_get(parsed, CURLUPART_PORT, &parts[2], CURLU_DEFAULT_PORT) == CURLUE_OK) {
    const std::string scheme = asciiLowered(parts[0]);
    if (scheme == "http" || scheme == "https") {
      origin = scheme + "://" + asciiLowered(parts[1]) + ":" + parts[2];
    }
  }
  for (char* part : parts) curl_->free(part);
  curl_->url_cleanup(parsed);
  return origin;
}

void CurlExchange::respond() {
  if (std::exchange(responded_, true)) return;
  long status = 0;
  curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  callOnMainThread(delegate_, [status = static_cast<int>(status)](HttpConnectionDelegate& d) {
    d.didReceiveResponse(status);
  });
}

bool CurlExchange::ended(CURLcode result) {
  if (result != CURLE_OK) {
    fail(error_[0] != '\0' ? std::string(error_) : curl_->easy_strerror(result));
    return false;
  }
  if (const std::optional<Hop>& hop = redirect()) {
    request_.url = hop->url;
    if (hop->asGet) {
      request_.method = "GET";
      request_.body.clear();
    }
    ++hops_;
    if (setHop()) return true;
    fail(waiter_ ? "timed out" : "the redirect could not be followed");
    return false;
  }
  if (delegate_) {
    respond();
    callOnMainThread(std::move(delegate_), [](HttpConnectionDelegate& d) { d.didFinishLoading(); });
  }
  return false;
}

void CurlExchange::fail(const std::string& description) {
  if (!delegate_) return;
  callOnMainThread(std::move(delegate_),
                   [description](HttpConnectionDelegate& d) { d.didFailWithError(description); });
}

}  // namespace parlevo
