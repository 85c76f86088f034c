#pragma once

#include <optional>
#include <string>
#include <thread>
#include <utility>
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

// What a test expects the bridge to have got; the thread is not compared.
inline RecordedMessage message(std::string receiver, std::string method, std::string param) {
  return {std::move(receiver), std::move(method), std::move(param), {}};
}

}  // namespace parlevo::testing

// The recording bridge module's own entry, besides its bridge class.
extern "C" parlevo::testing::RecordedMessages* parlevoRecordedMessages();
