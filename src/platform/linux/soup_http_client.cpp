// Implements HttpClient on libsoup 3 with the system's TLS trust, extended by the
// extra anchors of the host settings through "accept-certificate". Asynchronous
// bodies are streamed to the delegate in chunks as they arrive. Does not keep
// cookies, cache answers or log anything: addresses, headers and bodies may carry
// secrets.
#include "platform/linux/soup_http_client.h"

#include <algorithm>
#include <utility>

#include "platform/main_queue.h"
#include "platform/platform.h"
#include "plugin/host_settings.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

constexpr gsize kChunkSize = 64 * 1024;
// Socket I/O time-out of asynchronous exchanges, the usual platform default.
constexpr guint kIoTimeoutSeconds = 60;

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
SoupMessage* newMessage(const HttpRequest& request, GBytes* body,
                        std::shared_ptr<const ExtraTrust> trust) {
  GUri* uri = g_uri_parse(request.url.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const char* scheme = g_uri_get_scheme(uri);
  bool web = g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0;
  SoupMessage* message = nullptr;
  if (web && g_uri_get_host(uri) != nullptr && !request.method.empty()) {
    message = soup_message_new_from_uri(request.method.c_str(), uri);
  }
  g_uri_unref(uri);
  if (message == nullptr) return nullptr;
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers) {
    if (!isValidHeader(name, value)) {
      g_object_unref(message);
      return nullptr;
    }
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // After the headers: libsoup sets Content-Length from the body itself.
  if (body != nullptr) soup_message_set_request_body_from_bytes(message, nullptr, body);
  g_signal_connect_data(
      message, "accept-certificate", G_CALLBACK(acceptCertificate),
      new TrustBinding{std::move(trust)},
      [](gpointer data, GClosure*) { delete static_cast<TrustBinding*>(data); }, GConnectFlags(0));
  return message;
}

bool hasBody(const HttpRequest& request) {
  return !request.body.empty() || request.method == "POST" || request.method == "PUT";
}

// One asynchronous exchange; it owns everything it needs, so it outlives the client
// if it must, and is deleted once its ending callback has returned.
struct Exchange {
  ~Exchange() {
    if (stream != nullptr) g_object_unref(stream);
    g_object_unref(cancellable);
    g_object_unref(message);
    g_object_unref(session);
  }

  // A throwing delegate must not unwind through libsoup's C frames.
  template <typename Call>
  void deliver(Call call) {
    try {
      call(*delegate);
    } catch (...) {
      logLine("HTTP delegate callback failed");
    }
  }

  void fail(GError* error) {
    std::string description = error->message;
    g_error_free(error);
    deliver([&](HttpConnectionDelegate& d) { d.didFailWithError(description); });
    delete this;
  }

  void readNext() {
    g_input_stream_read_bytes_async(stream, kChunkSize, G_PRIORITY_DEFAULT, cancellable, onRead,
                                    this);
  }

  static void onSent(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Exchange*>(data);
    GError* error = nullptr;
    self->stream = soup_session_send_finish(self->session, result, &error);
    if (self->stream == nullptr) {
      self->fail(error);
      return;
    }
    int status = static_cast<int>(soup_message_get_status(self->message));
    self->deliver([&](HttpConnectionDelegate& d) { d.didReceiveResponse(status); });
    self->readNext();
  }

  static void onRead(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Exchange*>(data);
    GError* error = nullptr;
    GBytes* chunk = g_input_stream_read_bytes_finish(self->stream, result, &error);
    if (chunk == nullptr) {
      self->fail(error);
      return;
    }
    gsize size = 0;
    const char* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size == 0) {
      g_bytes_unref(chunk);
      g_input_stream_close(self->stream, nullptr, nullptr);
      self->deliver([](HttpConnectionDelegate& d) { d.didFinishLoading(); });
      delete self;
      return;
    }
    self->deliver([&](HttpConnectionDelegate& d) { d.didReceiveData({bytes, size}); });
    g_bytes_unref(chunk);
    self->readNext();
  }

  std::shared_ptr<HttpConnectionDelegate> delegate;
  SoupSession* session;
  SoupMessage* message;
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
};

// Wraps the string without copying; the bytes free it.
GBytes* bytesTaking(std::string text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned);
}

struct SynchronousSend {
  SoupSession* session;
  bool done = false;
};

}  // namespace

SoupHttpClient::~SoupHttpClient() {
  // Exchanges in flight keep the session alive and end with a cancellation failure.
  if (mainSession_ != nullptr) {
    soup_session_abort(mainSession_);
    g_object_unref(mainSession_);
  }
}

std::shared_ptr<const ExtraTrust> SoupHttpClient::extraTrust() {
  std::string file = hostSettings().extraCaFile.value_or("");
  std::lock_guard lock(trustMutex_);
  if (!trust_ || file != trustFile_) {
    trust_ = std::make_shared<const ExtraTrust>(file);
    trustFile_ = file;
  }
  return trust_;
}

SoupSession* SoupHttpClient::mainSession() {
  if (mainSession_ == nullptr) {
    // A session belongs to the thread-default context at its creation: pin it to the
    // default one even if a bounded wait has pushed a private context.
    g_main_context_push_thread_default(g_main_context_default());
    mainSession_ = soup_session_new_with_options("timeout", kIoTimeoutSeconds, nullptr);
    g_main_context_pop_thread_default(g_main_context_default());
  }
  return mainSession_;
}

void SoupHttpClient::sendSynchronous(const HttpRequest& request,
                                     std::chrono::milliseconds timeout) {
  // Copied: the caller's string must not be read once this returns, and the requests
  // sent this way are small.
  GBytes* body = hasBody(request) ? g_bytes_new(request.body.data(), request.body.size()) : nullptr;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  SynchronousSend send{soup_session_new()};
  SoupMessage* message = newMessage(request, body, extraTrust());
  if (body != nullptr) g_bytes_unref(body);
  if (message != nullptr) {
    GCancellable* cancellable = g_cancellable_new();
    GSource* timer =
        g_timeout_source_new(static_cast<guint>(std::max<long long>(0, timeout.count())));
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          g_cancellable_cancel(static_cast<GCancellable*>(data));
          return G_SOURCE_REMOVE;
        },
        cancellable, nullptr);
    g_source_attach(timer, context);
    soup_session_send_and_read_async(
        send.session, message, G_PRIORITY_DEFAULT, cancellable,
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* state = static_cast<SynchronousSend*>(data);
          // The answer is not needed; only the end of the exchange matters.
          GBytes* answer = soup_session_send_and_read_finish(state->session, result, nullptr);
          if (answer != nullptr) g_bytes_unref(answer);
          state->done = true;
        },
        &send);
    while (!send.done) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(cancellable);
    g_object_unref(message);
  }
  soup_session_abort(send.session);
  g_object_unref(send.session);
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

bool SoupHttpClient::sendAsynchronous(HttpRequest request,
                                      std::shared_ptr<HttpConnectionDelegate> delegate) {
  if (!delegate || !platform().mainQueue->isMainThread()) return false;
  GBytes* body = hasBody(request) ? bytesTaking(std::move(request.body)) : nullptr;
  SoupMessage* message = newMessage(request, body, extraTrust());
  if (body != nullptr) g_bytes_unref(body);
  if (message == nullptr) return false;
  SoupSession* session = mainSession();
  auto* exchange = new Exchange{std::move(delegate), SOUP_SESSION(g_object_ref(session)), message};
  soup_session_send_async(session, message, G_PRIORITY_DEFAULT, exchange->cancellable,
                          Exchange::onSent, exchange);
  return true;
}

}  // namespace parlevo
