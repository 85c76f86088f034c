#pragma once

#include <chrono>
#include <cstddef>

#include "platform/loopback_listener.h"

namespace parlevo {

// What one loopback server holds at most, and for how long.
struct LoopbackLimits {
  size_t connections = 32;                   // further ones are closed as soon as they are accepted
  std::chrono::milliseconds headTime{5000};  // from the connection to the request's head
  std::chrono::milliseconds requestTime{10000};    // from the connection to the whole request
  std::chrono::milliseconds outOfFilesPause{200};  // no accepting while the process has no fds
};

// Loopback servers on plain sockets and GLib sources. Each server has one thread with one
// private main context, made when it starts listening, that reads requests and writes
// answers; a request waits there while the handler runs on the main thread. Nothing is
// made per connection but its socket, so a process out of file descriptors only stops
// accepting for a moment. Main thread.
class GlibLoopbackListener final : public LoopbackListener {
 public:
  explicit GlibLoopbackListener(LoopbackLimits limits = {}) : limits_(limits) {}
  LoopbackListen listen(int port, LoopbackHandler handler) override;

 private:
  LoopbackLimits limits_;
};

}  // namespace parlevo
