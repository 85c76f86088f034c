// Implements HttpClient on libsoup 3 with the system's TLS trust, extended by the
// extra anchors that PARLEVO_EXTRA_CA_FILE names through "accept-certificate". Each asynchronous
// exchange runs libsoup's blocking calls on a thread of its own: libsoup's
// asynchronous path moves a request body 8 KiB per turn of the main context, which
// made a 20 MiB upload take twice as long as curl. Answers are streamed to the
// delegate in chunks as they arrive, on the main thread. Does not keep cookies, cache
// answers or log anything: addresses, headers and bodies may carry secrets.
#include "platform/linux/soup_http_client.h"

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files.h"
#include "platform/linux/app_paths.h"
#include "platform/linux/glib_deadline.h"
#include "platform/linux/glib_ptr.h"
#include "platform/linux/uri_origin.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

constexpr gsize kChunkSize = 64 * 1024;
// Socket I/O time-out of asynchronous exchanges, the usual platform default.
constexpr guint kIoTimeoutSeconds = 60;
// As many hops as libsoup itself follows.
constexpr int kMaxRedirects = 20;

bool isValidHeader(const std::string& name, const std::string& value) {
  // A CR or LF would start a header of its own; libsoup would also echo the value.
  return !name.empty() &&
         name.find_first_of(std::string_view(" \t\r\n:\0", 6)) == std::string::npos &&
         value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// The trust a message's "accept-certificate" handler consults.
struct TrustBinding {
  std::shared_ptr<const ExtraTrust> trust;
};

gboolean acceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                           gpointer data) {
  const char* host = g_uri_get_host(soup_message_get_uri(message));
  return static_cast<TrustBinding*>(data)->trust->accepts(certificate, host ? host : "");
}

// Null when the request cannot be expressed: not http(s), a bad address or header.
// `body` is attached when given.
GObjectPtr<SoupMessage> newMessage(const HttpRequest& request, GBytes* body,
                                   std::shared_ptr<const ExtraTrust> trust) {
  g_autoptr(GUri) uri = g_uri_parse(request.url.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const char* scheme = g_uri_get_scheme(uri);
  bool web = g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
  GObjectPtr<SoupMessage> message;
  if (web && g_uri_get_host(uri) != nullptr && !request.method.empty()) {
    message.reset(soup_message_new_from_uri(request.method.c_str(), uri));
  }
  if (message == nullptr) return nullptr;
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers) {
    if (!isValidHeader(name, value)) return nullptr;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // After the headers: libsoup sets Content-Length from the body itself.
  if (body != nullptr) soup_message_set_request_body_from_bytes(message.get(), nullptr, body);
  g_signal_connect_data(
      message.get(), "accept-certificate", G_CALLBACK(acceptCertificate),
      new TrustBinding{std::move(trust)},
      [](gpointer data, GClosure*) { delete static_cast<TrustBinding*>(data); }, GConnectFlags(0));
  return message;
}

bool hasAuthorization(const HttpRequest& request) {
  for (const auto& header : request.headers) {
    if (g_ascii_strcasecmp(header.first.c_str(), "Authorization") == 0) return true;
  }
  return false;
}

bool sameOrigin(GUri* a, GUri* b) {
  g_autofree char* first = g_uri_to_string(a);
  g_autofree char* second = g_uri_to_string(b);
  const std::string origin = originOf(first);
  return !origin.empty() && origin == originOf(second);
}

// For a message that follows no redirect of its own: points it at the address its
// redirect answer names, when that lies on the same scheme, host and port, the way
// libsoup would have (a 303, and a POST answered 301 or 302, go on as GET; other
// requests send `body` again). False leaves the answer as it is.
bool redirectWithinOrigin(SoupMessage* message, GBytes* body) {
  const guint status = soup_message_get_status(message);
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) {
    return false;
  }
  const char* location =
      soup_message_headers_get_one(soup_message_get_response_headers(message), "Location");
  if (location == nullptr) return false;
  GUri* current = soup_message_get_uri(message);
  GUri* next = g_uri_parse_relative(current, location, GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
  if (next == nullptr) return false;
  const bool followed = g_uri_get_host(next) != nullptr && sameOrigin(current, next);
  if (followed) {
    const bool post = g_strcmp0(soup_message_get_method(message), "POST") == 0;
    if (status == 303 || ((status == 301 || status == 302) && post)) {
      soup_message_set_method(message, "GET");
      soup_message_set_request_body(message, nullptr, nullptr, 0);
    } else if (body != nullptr) {
      soup_message_set_request_body_from_bytes(message, nullptr, body);
    }
    soup_message_set_uri(message, next);
  }
  g_uri_unref(next);
  return followed;
}

bool hasBody(const HttpRequest& request) {
  return !request.body.empty() || request.method == "POST" || request.method == "PUT";
}

// Runs `call` with the delegate on the main thread, as a platform callback of the main
// queue, whichever thread iterates the default context; calls posted from one thread
// run in the order posted. The delegate is let go once the call has returned.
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

// Wraps the string without copying; the bytes free it.
GBytes* bytesTaking(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
}

// One asynchronous exchange, run on its own thread; it owns everything it needs, so it
// outlives the client if it must.
struct Exchange {
  ~Exchange() {
    {
      std::lock_guard lock(inFlight->mutex);
      inFlight->cancellables.erase(cancellable.get());
    }
  }

  // The thread's body. The last callback takes the delegate with it, so the delegate
  // always goes on the main thread.
  void run() {
    if (fileBody) attachFileBody();
    g_autoptr(GMainContext) context = g_main_context_new();
    g_main_context_push_thread_default(context);
    {
      g_autoptr(SoupSession) session =
          soup_session_new_with_options("timeout", kIoTimeoutSeconds, nullptr);
      g_autoptr(GError) error = nullptr;
      GObjectPtr<GInputStream> stream{
          soup_session_send(session, message.get(), cancellable.get(), &error)};
      const bool followsOwnRedirects =
          soup_message_query_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT) != 0;
      for (int hop = 0; stream && followsOwnRedirects && hop < kMaxRedirects &&
                        redirectWithinOrigin(message.get(), body.get());
           ++hop) {
        g_input_stream_close(stream.get(), nullptr, nullptr);
        stream.reset(soup_session_send(session, message.get(), cancellable.get(), &error));
      }
      if (stream) {
        int status = static_cast<int>(soup_message_get_status(message.get()));
        callOnMainThread(delegate,
                         [status](HttpConnectionDelegate& d) { d.didReceiveResponse(status); });
        readAnswer(stream.get(), error);
        g_input_stream_close(stream.get(), nullptr, nullptr);
      }
      if (error != nullptr) {
        std::string description = error->message;
        callOnMainThread(std::move(delegate), [description](HttpConnectionDelegate& d) {
          d.didFailWithError(description);
        });
      } else {
        callOnMainThread(std::move(delegate),
                         [](HttpConnectionDelegate& d) { d.didFinishLoading(); });
      }
      soup_session_abort(session);
    }  // the session goes before its context is drained
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
  }

  // The request's text with the file read into its place; what cannot be read adds
  // nothing.
  void attachFileBody() {
    struct stat info;
    const bool sized = stat(fileBody->path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::string whole;
    whole.reserve(fileBody->text.size() + (sized ? static_cast<size_t>(info.st_size) : 0));
    whole.append(fileBody->text, 0, fileBody->at);
    platform().files->appendContents(fileBody->path, whole);
    whole.append(fileBody->text, fileBody->at);
    fileBody.reset();
    body.reset(bytesTaking(std::move(whole)));
    soup_message_set_request_body_from_bytes(message.get(), nullptr, body.get());
  }

  // Hands each chunk of the answer to the delegate; sets `error` when reading fails.
  void readAnswer(GInputStream* stream, GError*& error) {
    for (;;) {
      g_autoptr(GBytes) chunk =
          g_input_stream_read_bytes(stream, kChunkSize, cancellable.get(), &error);
      if (chunk == nullptr) return;
      gsize size = 0;
      const char* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
      std::string data(bytes, size);
      if (data.empty()) return;
      callOnMainThread(delegate, [data = std::move(data)](HttpConnectionDelegate& d) {
        d.didReceiveData(data);
      });
    }
  }

  std::shared_ptr<HttpConnectionDelegate> delegate;
  GObjectPtr<SoupMessage> message;
  GBytesPtr body;  // sent again after a redirect that keeps the method
  std::shared_ptr<SoupHttpClient::InFlight> inFlight;
  // A body still to be read from a file, on the exchange's thread.
  struct FileBody {
    std::string text;
    std::string path;
    size_t at;
  };
  std::optional<FileBody> fileBody;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
};

struct SynchronousSend {
  GObjectPtr<SoupSession> session;
  bool done = false;
};

}  // namespace

SoupHttpClient::~SoupHttpClient() {
  // Exchanges in flight end with a cancellation failure, delivered as usual.
  std::lock_guard lock(inFlight_->mutex);
  for (GCancellable* cancellable : inFlight_->cancellables) g_cancellable_cancel(cancellable);
}

std::shared_ptr<const ExtraTrust> SoupHttpClient::extraTrust() {
  std::string file = extraTrustFile();
  std::lock_guard lock(trustMutex_);
  if (!trust_ || file != trustFile_) {
    trust_ = std::make_shared<const ExtraTrust>(file);
    trustFile_ = file;
  }
  return trust_;
}

void SoupHttpClient::sendSynchronous(const HttpRequest& request,
                                     std::chrono::milliseconds timeout) {
  // Copied: the caller's string must not be read once this returns, and the requests
  // sent this way are small.
  g_autoptr(GBytes) body =
      hasBody(request) ? g_bytes_new(request.body.data(), request.body.size()) : nullptr;
  g_autoptr(GMainContext) context = g_main_context_new();
  g_main_context_push_thread_default(context);
  {
    SynchronousSend send{GObjectPtr<SoupSession>(soup_session_new())};
    if (GObjectPtr<SoupMessage> message = newMessage(request, body, extraTrust())) {
      g_autoptr(GCancellable) cancellable = g_cancellable_new();
      AttachedSource timer = attachDeadline(cancellable, timeout, context);
      soup_session_send_and_read_async(
          send.session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable,
          [](GObject*, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<SynchronousSend*>(data);
            // The answer is not needed; only the end of the exchange matters.
            [[maybe_unused]] g_autoptr(GBytes) answer =
                soup_session_send_and_read_finish(state->session.get(), result, nullptr);
            state->done = true;
          },
          &send);
      while (!send.done) g_main_context_iteration(context, TRUE);
    }
    soup_session_abort(send.session.get());
  }  // the session goes before its context is drained
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
}

bool SoupHttpClient::sendAsynchronous(HttpRequest request,
                                      std::shared_ptr<HttpConnectionDelegate> delegate) {
  if (!delegate || !platform().mainQueue->isMainThread()) return false;
  std::optional<Exchange::FileBody> fileBody;
  if (request.bodyFile) {
    fileBody = Exchange::FileBody{std::move(request.body), *request.bodyFile, request.bodyFileAt};
  }
  GBytesPtr body{!fileBody && hasBody(request) ? bytesTaking(std::move(request.body)) : nullptr};
  GObjectPtr<SoupMessage> message = newMessage(request, body.get(), extraTrust());
  if (message == nullptr) return false;
  // Only some libsoup builds drop the header on a hop to another host: a credential
  // never follows a redirect away from the host it was meant for.
  if (hasAuthorization(request)) soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  auto* exchange = new Exchange{std::move(delegate), std::move(message), std::move(body), inFlight_,
                                std::move(fileBody)};
  {
    std::lock_guard lock(inFlight_->mutex);
    inFlight_->cancellables.insert(exchange->cancellable.get());
  }
  try {
    std::thread([exchange] {
      exchange->run();
      delete exchange;
    }).detach();
  } catch (const std::system_error&) {
    delete exchange;
    return false;
  }
  return true;
}

}  // namespace parlevo
