#pragma once

#include "platform/loopback_listener.h"

namespace parlevo {

// Loopback servers on libsoup 3. Each server runs on a thread of its own with a private
// main context; a request waits there, paused, while the handler runs on the main
// thread, and its answer is sent from there. Main thread.
class SoupLoopbackListener final : public LoopbackListener {
 public:
  LoopbackListen listen(int port, LoopbackHandler handler) override;
};

}  // namespace parlevo
