// A stand-in for the host's bridge module: records each message it is handed.
#include <mutex>

#include "recorded_message.h"

namespace {

// Lives as long as the module is loaded; parlevoRecordedMessages gives out its address.
parlevo::testing::RecordedMessages messages;

// A null receiver or method is recorded as a marker text, while a null param stays an absent
// optional, so that a test can tell it from an empty string.
void monoSendMessage(const char* receiver, const char* method, const char* param) {
  messages.push_back({receiver ? receiver : "<null>", method ? method : "<null>",
                      param ? std::optional<std::string>(param) : std::nullopt,
                      std::this_thread::get_id()});
}

}  // namespace

extern "C" {
struct BridgeClass {
  void (*monoSendMessage)(const char*, const char*, const char*);
};
__attribute__((visibility("default"))) BridgeClass VossMonoBridge = {&monoSendMessage};
}

extern "C" __attribute__((visibility("default"))) parlevo::testing::RecordedMessages*
parlevoRecordedMessages() {
  return &messages;
}
