#pragma once

#include <chrono>

namespace parlevo {

// Wall-clock time for token expiry. Any thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
};

}  // namespace parlevo
