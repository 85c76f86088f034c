/*
 * Time stands still at a fixed start until the test assigns `current`, which now() hands back
 * unchanged.
 */
#pragma once

#include "platform/clock.h"

namespace parlevo::testing {

class FakeClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override { return current; }
  std::chrono::system_clock::time_point current =
      std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
};

}  // namespace parlevo::testing
