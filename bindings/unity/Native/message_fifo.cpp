#include "message_fifo.h"

#include <utility>

namespace parlevo::bridge {

MessageFifo::MessageFifo(size_t capacity, DropReport report)
    : capacity_(capacity), report_(std::move(report)) {}

void MessageFifo::push(Message message) {
  bool burstStarts = false;
  {
    std::lock_guard lock(mutex_);
    if (messages_.size() >= capacity_) {
      messages_.pop_front();
      burstStarts = !dropping_;
      dropping_ = true;
    }
    messages_.push_back(std::move(message));
  }
  // Outside the lock: the report writes a line and must not hold up the taker.
  if (burstStarts) report_(capacity_);
}

std::optional<Message> MessageFifo::take() {
  std::lock_guard lock(mutex_);
  dropping_ = false;
  if (messages_.empty()) return std::nullopt;
  Message oldest = std::move(messages_.front());
  messages_.pop_front();
  return oldest;
}

}  // namespace parlevo::bridge
