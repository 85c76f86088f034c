// Implements LoopbackListener on a socket bound to 127.0.0.1 only. The handler runs on
// the main thread as a platform callback of the main queue, so it may touch the core's
// state; the server's own thread only reads requests and writes answers. Logs nothing of
// a request: addresses and bodies carry tokens.
#include "platform/linux/glib_loopback_listener.h"

#include <glib-unix.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/glib_ptr.h"
#include "platform/linux/http_answer.h"
#include "platform/linux/http_request_parser.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

// Browsers open several connections at once; a short queue stalls some of them.
constexpr int kBacklog = 128;
// How long a closed server still finishes the answers it owes.
constexpr std::chrono::milliseconds kDrainTime{5000};
// To write an answer and see the peer close its side.
constexpr std::chrono::milliseconds kSendTime{5000};
// Connections taken per turn of the loop, so that a flood does not starve the others.
constexpr int kAcceptsPerTurn = 16;
constexpr std::string_view kOutOfFiles = "Loopback listener out of file descriptors";

class Server;

// What the main thread, the server thread and the queued requests share.
struct Shared {
  Shared(LoopbackHandler h, MainContextPtr c) : handler(std::move(h)), context(std::move(c)) {}

  MainQueue* mainQueue = platform().mainQueue;
  Log* log = platform().log;
  LoopbackHandler handler;  // main thread only
  bool closed = false;      // main thread only: the handler is not called any more
  MainContextPtr context;
  std::mutex mutex;
  Server* server = nullptr;  // guarded; null once the server thread has finished
};

void answerOnMain(const std::shared_ptr<Shared>& shared, uint64_t id,
                  const LoopbackRequest& request);

AttachedSource attach(GSource* source, GSourceFunc callback, gpointer data, GMainContext* context) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  return AttachedSource(source);
}

AttachedSource fdSource(int fd, GIOCondition condition, GUnixFDSourceFunc callback, gpointer data,
                        GMainContext* context) {
  return attach(g_unix_fd_source_new(fd, condition), G_SOURCE_FUNC(callback), data, context);
}

AttachedSource timeoutSource(std::chrono::milliseconds after, GSourceFunc callback, gpointer data,
                             GMainContext* context) {
  auto milliseconds =
      static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, after.count()));
  return attach(g_timeout_source_new(milliseconds), callback, data, context);
}

std::chrono::milliseconds since(gint64 start) {
  return std::chrono::milliseconds((g_get_monotonic_time() - start) / 1000);
}

enum class Phase {
  reading,    // the request
  answering,  // the handler's answer is owed
  sending,    // the answer, still owed
  closing,    // sent; what the peer still sends is dropped until it closes
};

struct Connection {
  Connection(Server* s, uint64_t i, int f) : server(s), id(i), fd(f) {}
  ~Connection() {
    io.reset();
    limit.reset();
    close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Server* server;
  uint64_t id;
  int fd;
  gint64 start = g_get_monotonic_time();
  Phase phase = Phase::reading;
  HttpRequestParser parser;
  std::string out;
  size_t sent = 0;
  AttachedSource io;
  AttachedSource limit;
};

// The server thread's state: made on the main thread before that thread starts, used only
// there after.
class Server {
 public:
  Server(std::shared_ptr<Shared> shared, int listening, LoopbackLimits limits)
      : shared_(std::move(shared)),
        context_(shared_->context.get()),
        loop_(g_main_loop_new(context_, FALSE)),
        listening_(listening),
        limits_(limits) {
    accepting_ = fdSource(listening_, G_IO_IN, onAcceptable, this, context_);
  }
  ~Server() {
    connections_.clear();
    accepting_.reset();
    drainLimit_.reset();
    if (listening_ >= 0) close(listening_);
    g_main_loop_unref(loop_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Serves until stopped and drained; then no answer is taken any more.
  void run() {
    g_main_loop_run(loop_);
    std::lock_guard lock(shared_->mutex);
    shared_->server = nullptr;
  }

  // Frees the port; the answers owed are still sent, for a bounded time.
  void stop() {
    accepting_.reset();
    close(listening_);
    listening_ = -1;
    stopping_ = true;
    for (auto it = connections_.begin(); it != connections_.end();) {
      it = it->second->phase == Phase::reading ? connections_.erase(it) : std::next(it);
    }
    drainLimit_ = timeoutSource(
        kDrainTime,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_, context_);
    quitWhenDrained();
  }

  void answer(uint64_t id, const LoopbackAnswer& answer) {
    auto found = connections_.find(id);
    if (found != connections_.end() && found->second->phase == Phase::answering) {
      send(*found->second, answer);
    }
  }

 private:
  static gboolean onAcceptable(int, GIOCondition, gpointer data) {
    static_cast<Server*>(data)->acceptSome();
    return G_SOURCE_CONTINUE;
  }
  static gboolean onReadable(int, GIOCondition, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->server->read(*connection);
    return G_SOURCE_CONTINUE;
  }
  static gboolean onWritable(int, GIOCondition, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->server->write(*connection);
    return G_SOURCE_CONTINUE;
  }
  static gboolean onLimit(gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    connection->server->drop(*connection);
    return G_SOURCE_REMOVE;
  }

  void acceptSome() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      int fd = accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          pauseAccepting();
        }
        return;  // none waiting, or one that went away before it was taken
      }
      outOfFiles_ = false;
      if (connections_.size() >= limits_.connections) {
        close(fd);
        continue;
      }
      auto connection = std::make_unique<Connection>(this, ++lastId_, fd);
      connection->io = fdSource(fd, G_IO_IN, onReadable, connection.get(), context_);
      connection->limit = timeoutSource(limits_.headTime, onLimit, connection.get(), context_);
      connections_.emplace(connection->id, std::move(connection));
    }
  }

  // The waiting connection stays readable: accepting again at once would spin.
  void pauseAccepting() {
    if (!outOfFiles_) shared_->log->write(kOutOfFiles);
    outOfFiles_ = true;
    accepting_ = timeoutSource(
        limits_.outOfFilesPause,
        [](gpointer data) {
          auto* self = static_cast<Server*>(data);
          self->accepting_ =
              fdSource(self->listening_, G_IO_IN, onAcceptable, self, self->context_);
          return G_SOURCE_REMOVE;
        },
        this, context_);
  }

  void read(Connection& connection) {
    char buffer[16 * 1024];
    ssize_t n = recv(connection.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return drop(connection);
    if (connection.phase != Phase::reading) return;
    bool headRead = connection.parser.headRead();
    switch (connection.parser.feed({buffer, static_cast<size_t>(n)})) {
      case HttpRequestParser::State::reading:
        if (!headRead && connection.parser.headRead()) {
          connection.limit = timeoutSource(limits_.requestTime - since(connection.start), onLimit,
                                           &connection, context_);
        }
        return;
      case HttpRequestParser::State::refused:
        return send(connection, {connection.parser.refusal(), "", ""});
      case HttpRequestParser::State::complete:
        return hand(connection);
    }
  }

  // The request waits here, unread no further and with no time limit, for the handler.
  void hand(Connection& connection) {
    connection.phase = Phase::answering;
    connection.io.reset();
    connection.limit.reset();
    shared_->mainQueue->postCallback(
        [shared = shared_, id = connection.id, request = connection.parser.request()] {
          answerOnMain(shared, id, request);
        });
  }

  void send(Connection& connection, const LoopbackAnswer& answer) {
    connection.phase = Phase::sending;
    connection.out = httpAnswerText(answer);
    connection.io = fdSource(connection.fd, G_IO_OUT, onWritable, &connection, context_);
    connection.limit = timeoutSource(kSendTime, onLimit, &connection, context_);
  }

  void write(Connection& connection) {
    ssize_t n = ::send(connection.fd, connection.out.data() + connection.sent,
                       connection.out.size() - connection.sent, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n < 0) return drop(connection);
    connection.sent += static_cast<size_t>(n);
    if (connection.sent < connection.out.size()) return;
    // Closed only once the peer has read it all: closing with its data unread would
    // reset the connection and could lose the answer.
    shutdown(connection.fd, SHUT_WR);
    connection.phase = Phase::closing;
    connection.out = {};
    connection.io = fdSource(connection.fd, G_IO_IN, onReadable, &connection, context_);
    quitWhenDrained();
  }

  void drop(Connection& connection) {
    connections_.erase(connection.id);
    quitWhenDrained();
  }

  void quitWhenDrained() {
    if (!stopping_) return;
    for (const auto& [id, connection] : connections_) {
      if (connection->phase == Phase::answering || connection->phase == Phase::sending) return;
    }
    g_main_loop_quit(loop_);
  }

  std::shared_ptr<Shared> shared_;
  GMainContext* context_;
  GMainLoop* loop_;
  int listening_;
  LoopbackLimits limits_;
  AttachedSource accepting_;  // the listening socket's watch, or the pause while out of fds
  AttachedSource drainLimit_;
  std::map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t lastId_ = 0;
  bool outOfFiles_ = false;  // since the last connection accepted: logged once
  bool stopping_ = false;
};

struct Reply {
  Server* server;
  uint64_t id;
  LoopbackAnswer answer;
};

// Main thread, a platform callback of the main queue.
void answerOnMain(const std::shared_ptr<Shared>& shared, uint64_t id,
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
  if (shared->server == nullptr) return;  // gone: the connection went with it
  g_main_context_invoke_full(
      shared->context.get(), G_PRIORITY_DEFAULT,
      [](gpointer data) {
        auto* sent = static_cast<Reply*>(data);
        sent->server->answer(sent->id, sent->answer);
        return G_SOURCE_REMOVE;
      },
      new Reply{shared->server, id, std::move(reply)},
      [](gpointer data) { delete static_cast<Reply*>(data); });
}

struct Stop {
  Server* server;
  std::promise<void> listening;  // set once the port is closed
};

class GlibLoopbackServer final : public LoopbackServer {
 public:
  GlibLoopbackServer(std::shared_ptr<Shared> shared, Server* server, int port)
      : shared_(std::move(shared)), server_(server), port_(port) {}
  ~GlibLoopbackServer() override {
    shared_->closed = true;
    // The server thread serves until it has run this.
    Stop stop{server_, {}};
    std::future<void> listening = stop.listening.get_future();
    g_main_context_invoke(
        shared_->context.get(),
        [](gpointer data) {
          auto* stopping = static_cast<Stop*>(data);
          stopping->server->stop();
          stopping->listening.set_value();
          return G_SOURCE_REMOVE;
        },
        &stop);
    listening.wait();
  }
  GlibLoopbackServer(const GlibLoopbackServer&) = delete;
  GlibLoopbackServer& operator=(const GlibLoopbackServer&) = delete;

  int port() const override { return port_; }

 private:
  std::shared_ptr<Shared> shared_;
  Server* server_;
  int port_;
};

std::string errorText(int error) {
  return std::system_category().message(error);
}

// GLib aborts when a new context cannot make its wake-up descriptor, so one is tried
// first: out of file descriptors, listening fails instead.
bool canMakeWakeup() {
  int probe = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (probe < 0) return false;
  close(probe);
  return true;
}

// A listening socket on 127.0.0.1:port, or the reason there is none.
int listenOn(int port, int& boundPort, std::string& error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errorText(errno);
    return -1;
  }
  // The port is free again as soon as a server closes, however its connections ended.
  int reuse = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if (bind(fd, raw, size) != 0 || ::listen(fd, kBacklog) != 0 || getsockname(fd, raw, &size) != 0) {
    error = errorText(errno);
    close(fd);
    return -1;
  }
  boundPort = ntohs(address.sin_port);
  return fd;
}

}  // namespace

LoopbackListen GlibLoopbackListener::listen(int port, LoopbackHandler handler) {
  if (port < 0 || port > 65535) return {nullptr, "no such port"};
  int boundPort = 0;
  std::string error;
  int fd = listenOn(port, boundPort, error);
  if (fd < 0) return {nullptr, error};
  if (!canMakeWakeup()) {
    error = errorText(errno);
    close(fd);
    return {nullptr, error};
  }
  auto shared = std::make_shared<Shared>(std::move(handler), MainContextPtr(g_main_context_new()));
  auto server = std::make_unique<Server>(shared, fd, limits_);
  Server* serving = server.get();
  shared->server = serving;  // no thread serves yet
  try {
    std::thread([server = std::move(server)] { server->run(); }).detach();
  } catch (const std::system_error& failure) {
    return {nullptr, failure.what()};
  }
  return {std::make_unique<GlibLoopbackServer>(std::move(shared), serving, boundPort), {}};
}

}  // namespace parlevo
