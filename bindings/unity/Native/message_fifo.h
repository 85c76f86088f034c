#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace parlevo::bridge {

// One host message as the bridge keeps it; a null parameter stays absent.
struct Message {
  std::string receiver;
  std::string method;
  std::optional<std::string> param;
};

// A bounded first-in first-out queue of host messages. Any thread may push and take;
// neither ever waits for the other beyond a short lock. When full, a push drops the
// oldest message; the first drop after a take (a drop burst) is reported once.
class MessageFifo {
 public:
  using DropReport = std::function<void(size_t capacity)>;

  MessageFifo(size_t capacity, DropReport report);

  void push(Message message);
  // The oldest message, or none while the queue is empty.
  std::optional<Message> take();

 private:
  const size_t capacity_;
  const DropReport report_;
  std::mutex mutex_;
  std::deque<Message> messages_;
  bool dropping_ = false;  // guarded by mutex_
};

}  // namespace parlevo::bridge
