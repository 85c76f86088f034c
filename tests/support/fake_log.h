#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace parlevo::testing {

class FakeLog final : public Log {
 public:
  void write(std::string_view line) override {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }
  // Returns the lines written so far and forgets them.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace parlevo::testing
