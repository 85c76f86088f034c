// The bridge module's exports: the VossMonoBridge class the plug-in delivers into and
// the polling calls the game's scripts drain it with.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "message_fifo.h"
#include "parlevo_bridge.h"

namespace {

// About a minute of messages at a few per frame; beyond that the game is not draining.
constexpr size_t kCapacity = 10000;

parlevo::bridge::MessageFifo& fifo() {
  // Never destroyed: the plug-in may still deliver while the process exits.
  static auto* queue = new parlevo::bridge::MessageFifo(kCapacity, [](size_t capacity) {
    std::fprintf(stderr, "parlevo bridge: %zu messages wait, dropping the oldest\n", capacity);
  });
  return *queue;
}

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void monoSendMessage(const char* receiver, const char* method, const char* param) {
  try {
    fifo().push({receiver != nullptr ? receiver : "", method != nullptr ? method : "",
                 param != nullptr ? std::optional<std::string>(param) : std::nullopt});
  } catch (const std::exception&) {
    std::fputs("parlevo bridge: out of memory, a message is lost\n", stderr);
  }
}

}  // namespace

extern "C" {

ParlevoBridgeClass VossMonoBridge = {&monoSendMessage};

int32_t parlevoBridgeTake(ParlevoBridgeMessage* message) {
  if (message == nullptr) return 0;
  std::optional<parlevo::bridge::Message> oldest = fifo().take();
  if (!oldest) return 0;
  message->receiver = copyText(oldest->receiver);
  message->method = copyText(oldest->method);
  message->param = oldest->param ? copyText(*oldest->param) : nullptr;
  return 1;
}

void parlevoBridgeRelease(ParlevoBridgeMessage* message) {
  if (message == nullptr) return;
  for (char** text : {&message->receiver, &message->method, &message->param}) {
    std::free(*text);
    *text = nullptr;
  }
}

void parlevoBridgeFree(void* text) {
  std::free(text);
}
}
