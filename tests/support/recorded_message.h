#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace parlevo::testing {

struct RecordedMessage {
  std::string receiver;
  std::string method;
  std::optional<std::string> param;  // absent when the bridge got a null pointer
  std::thread::id thread;

  bool operator==(const RecordedMessage& other) const {
    return receiver == other.receiver && method == other.method && param == other.param;
  }
};

using RecordedMessages = std::vector<RecordedMessage>;

}  // namespace parlevo::testing

// The recording bridge module's own entry, besides its bridge class.
extern "C" parlevo::testing::RecordedMessages* parlevoRecordedMessages();
