/*
 * Brings messages for the game to the Mono bridge on the main thread. Both entry points end in
 * deliverHostMessage, which posts itself again when called elsewhere and reaches the bridge once
 * it runs on the main thread.
 */
#include "host/host_message.h"

#include "host/mono_bridge.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "support/log_line.h"

namespace parlevo {

namespace {

std::optional<std::string> copyOf(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

const char* pointerTo(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

}  // namespace

void deliverHostMessage(const char* receiver, const char* method, const char* param) {
  MainQueue& queue = *platform().mainQueue;
  if (!queue.isMainThread()) {
    logLine("UnitySendMessage called on background thread. reverting to main thread");
    // Copied because the caller's pointers may be gone when the queue runs this; the optionals
    // keep null distinct from empty text.
    queue.post([r = copyOf(receiver), m = copyOf(method), p = copyOf(param)] {
      deliverHostMessage(pointerTo(r), pointerTo(m), pointerTo(p));
    });
    return;
  }
  monoBridge().deliver(receiver, method, param);
}

void queueHostMessage(std::optional<std::string> receiver, std::optional<std::string> method,
                      std::optional<std::string> param) {
  platform().mainQueue->post(
      [r = std::move(receiver), m = std::move(method), p = std::move(param)] {
        deliverHostMessage(pointerTo(r), pointerTo(m), pointerTo(p));
      });
}

}  // namespace parlevo
