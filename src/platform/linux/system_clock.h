/*
 * Answers Clock with the system's wall time, which can jump backwards when adjusted.
 */
#pragma once

#include "platform/clock.h"

namespace parlevo {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
};

}  // namespace parlevo
