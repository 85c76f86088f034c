// Implements LoopbackListener on libsoup 3's SoupServer, bound to 127.0.0.1 only. The
// handler runs on the main thread as a platform callback of the main queue, so it may
// touch the core's state; the server's own thread only reads requests and writes
// answers. Does not log: addresses and bodies carry tokens.
#include "platform/linux/soup_loopback_listener.h"

#include <libsoup/soup.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/linux/glib_ptr.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

// A browser only ever sends a short form here.
constexpr goffset kMaxBody = 64 * 1024;
// How long a closed server still finishes the answers it owes.
constexpr guint kDrainSeconds = 5;

using HeldMessage = std::shared_ptr<SoupServerMessage>;

HeldMessage hold(SoupServerMessage* message) {
  return {static_cast<SoupServerMessage*>(g_object_ref(message)),
          [](SoupServerMessage* m) { g_object_unref(m); }};
}

struct ServerThread;

// What the main thread, the server thread and the queued requests share.
struct Shared {
  explicit Shared(LoopbackHandler h) : handler(std::move(h)) {}

  MainQueue* mainQueue = platform().mainQueue;
  MainContextPtr context{g_main_context_new()};
  LoopbackHandler handler;  // main thread only
  bool closed = false;      // main thread only: the handler is not called any more
  std::mutex mutex;
  ServerThread* thread = nullptr;  // guarded; null once the server thread has finished
};

// The server thread's own state.
struct ServerThread {
  std::shared_ptr<Shared> shared;
  SoupServer* server = nullptr;
  GSocketService* service = nullptr;  // accepts the connections the server then serves
  GMainLoop* loop = nullptr;
  int inFlight = 0;
  bool stopping = false;

  void quitWhenDrained() {
    if (stopping && inFlight == 0) g_main_loop_quit(loop);
  }
};

struct Reply {
  HeldMessage message;
  LoopbackAnswer answer;
};

// Server thread.
gboolean sendReply(gpointer data) {
  auto* reply = static_cast<Reply*>(data);
  SoupServerMessage* message = reply->message.get();
  soup_server_message_set_status(message, static_cast<guint>(reply->answer.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "Referrer-Policy", "no-referrer");
  if (!reply->answer.location.empty()) {
    soup_message_headers_replace(headers, "Location", reply->answer.location.c_str());
  }
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                   reply->answer.html.data(), reply->answer.html.size());
  soup_server_message_unpause(message);
  return G_SOURCE_REMOVE;
}

// Main thread, a platform callback of the main queue.
void answer(const std::shared_ptr<Shared>& shared, HeldMessage message,
            const LoopbackRequest& request) {
  LoopbackAnswer reply{503, "", ""};
  if (!shared->closed) {
    // An exception must not unwind into the main queue's loop.
    try {
      reply = shared->handler(request);
    } catch (...) {
      reply = {500, "", ""};
    }
  }
  std::lock_guard lock(shared->mutex);
  if (shared->thread == nullptr) return;  // gone: the connection went with it
  g_main_context_invoke_full(shared->context.get(), G_PRIORITY_DEFAULT, sendReply,
                             new Reply{std::move(message), reply},
                             [](gpointer data) { delete static_cast<Reply*>(data); });
}

// Server thread.
void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
               gpointer data) {
  auto* thread = static_cast<ServerThread*>(data);
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  if (body->length > kMaxBody) {
    soup_server_message_set_status(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
    return;
  }
  LoopbackRequest request;
  request.method = soup_server_message_get_method(message);
  const char* host =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
  request.host = host ? host : "";
  request.path = path ? path : "";
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  request.query = query ? query : "";
  g_autoptr(GBytes) bytes = soup_message_body_flatten(body);
  gsize size = 0;
  const auto* start = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  request.body.assign(start ? start : "", size);
  soup_server_message_pause(message);
  // The task hands its reference on, so that the message goes on the server thread.
  thread->shared->mainQueue->postCallback(
      [shared = thread->shared, held = hold(message), request = std::move(request)]() mutable {
        answer(shared, std::move(held), request);
      });
}

void onStarted(SoupServer*, SoupServerMessage*, gpointer data) {
  ++static_cast<ServerThread*>(data)->inFlight;
}

void onEnded(SoupServer*, SoupServerMessage*, gpointer data) {
  auto* thread = static_cast<ServerThread*>(data);
  --thread->inFlight;
  thread->quitWhenDrained();
}

// Server thread. The listening socket is ours, not the server's: closing it frees the
// port at once, while the server still finishes the connections it has.
gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  g_autoptr(GSocketAddress) local = g_socket_connection_get_local_address(connection, nullptr);
  g_autoptr(GSocketAddress) remote = g_socket_connection_get_remote_address(connection, nullptr);
  soup_server_accept_iostream(static_cast<ServerThread*>(data)->server, G_IO_STREAM(connection),
                              local, remote, nullptr);
  return TRUE;
}

struct Started {
  int port = 0;
  std::string error;
};

// The server thread's body: listens, tells the caller how that went, then serves
// until stopped and drained.
void serve(std::shared_ptr<Shared> shared, int port, std::promise<Started> started) {
  g_main_context_push_thread_default(shared->context.get());
  g_autoptr(SoupServer) server = soup_server_new(nullptr, nullptr);
  g_autoptr(GSocketService) service = g_socket_service_new();
  g_autoptr(GMainLoop) loop = g_main_loop_new(shared->context.get(), FALSE);
  ServerThread thread{shared, server, service, loop};
  soup_server_add_handler(server, nullptr, onRequest, &thread, nullptr);
  g_signal_connect(server, "request-started", G_CALLBACK(onStarted), &thread);
  g_signal_connect(server, "request-finished", G_CALLBACK(onEnded), &thread);
  g_signal_connect(server, "request-aborted", G_CALLBACK(onEnded), &thread);
  g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), &thread);
  g_autoptr(GSocketAddress) address =
      g_inet_socket_address_new_from_string("127.0.0.1", static_cast<guint>(port));
  g_autoptr(GSocketAddress) bound = nullptr;
  g_autoptr(GError) error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error)) {
    started.set_value({0, error->message});
  } else {
    {
      std::lock_guard lock(shared->mutex);
      shared->thread = &thread;
    }
    started.set_value({g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)), {}});
    g_main_loop_run(loop);
    std::lock_guard lock(shared->mutex);
    shared->thread = nullptr;
  }
  g_signal_handlers_disconnect_by_data(service, &thread);
  g_signal_handlers_disconnect_by_data(server, &thread);
  g_socket_service_stop(service);
  g_socket_listener_close(G_SOCKET_LISTENER(service));
  soup_server_disconnect(server);
  g_main_context_pop_thread_default(shared->context.get());
}

struct Stop {
  ServerThread* thread;
  std::promise<void> listening;  // set once the port is closed
};

// Server thread.
gboolean stopListening(gpointer data) {
  auto* stop = static_cast<Stop*>(data);
  ServerThread* thread = stop->thread;
  g_socket_service_stop(thread->service);
  g_socket_listener_close(G_SOCKET_LISTENER(thread->service));
  thread->stopping = true;
  if (thread->inFlight > 0) {
    g_autoptr(GSource) limit = g_timeout_source_new_seconds(kDrainSeconds);
    g_source_set_callback(
        limit,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        thread->loop, nullptr);
    g_source_attach(limit, thread->shared->context.get());
  }
  thread->quitWhenDrained();
  stop->listening.set_value();
  return G_SOURCE_REMOVE;
}

class SoupLoopbackServer final : public LoopbackServer {
 public:
  SoupLoopbackServer(std::shared_ptr<Shared> shared, int port)
      : shared_(std::move(shared)), port_(port) {}
  ~SoupLoopbackServer() override {
    shared_->closed = true;
    Stop stop;
    std::future<void> listening = stop.listening.get_future();
    {
      std::lock_guard lock(shared_->mutex);
      stop.thread = shared_->thread;  // serving until stopped here
      g_main_context_invoke(shared_->context.get(), stopListening, &stop);
    }
    listening.wait();
  }
  SoupLoopbackServer(const SoupLoopbackServer&) = delete;
  SoupLoopbackServer& operator=(const SoupLoopbackServer&) = delete;

  int port() const override { return port_; }

 private:
  std::shared_ptr<Shared> shared_;
  int port_;
};

}  // namespace

LoopbackListen SoupLoopbackListener::listen(int port, LoopbackHandler handler) {
  auto shared = std::make_shared<Shared>(std::move(handler));
  std::promise<Started> started;
  std::future<Started> result = started.get_future();
  std::thread(serve, shared, port, std::move(started)).detach();
  Started outcome = result.get();
  if (outcome.port == 0) return {nullptr, outcome.error};
  return {std::make_unique<SoupLoopbackServer>(std::move(shared), outcome.port), {}};
}

}  // namespace parlevo
