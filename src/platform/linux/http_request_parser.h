#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/loopback_listener.h"

namespace parlevo {

// Reads one HTTP/1.1 request as its bytes arrive, holding no more than a bounded head and
// a body of at most kMaxBody. A request the loopback servers will not serve is refused
// with its status as soon as that is known, before the rest of it is read.
class HttpRequestParser {
 public:
  // A browser only ever sends a short form here.
  static constexpr size_t kMaxBody = 64 * 1024;
  // The request line and the header fields together.
  static constexpr size_t kMaxHead = 16 * 1024;

  enum class State { reading, complete, refused };

  // Takes the next bytes; those after a complete request are ignored.
  State feed(std::string_view bytes);

  State state() const { return state_; }
  // Whether the request line and every header field have arrived.
  bool headRead() const { return headRead_; }
  // The status to refuse with, once refused.
  int refusal() const { return refusal_; }
  // Once complete.
  const LoopbackRequest& request() const { return request_; }

 private:
  void takeLine(std::string_view line);
  void takeRequestLine(std::string_view line);
  void takeField(std::string_view line);
  void endHead();
  void refuse(int status);

  State state_ = State::reading;
  int refusal_ = 0;
  bool headRead_ = false;
  bool requestLineRead_ = false;
  std::string line_;  // the head's line being read
  size_t headSize_ = 0;
  int hostFields_ = 0;
  bool lengthSeen_ = false;
  size_t length_ = 0;
  LoopbackRequest request_;
};

}  // namespace parlevo
