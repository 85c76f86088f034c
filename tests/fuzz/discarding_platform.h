#pragma once

#include <string_view>

#include "platform/log.h"
#include "platform/platform.h"

namespace parlevo {

// A platform that has only a log, which drops every line: enough for the support code,
// whose failures are logged. Main thread; installed for the lifetime of the object.
class DiscardingPlatform {
 public:
  DiscardingPlatform() {
    platform_.log = &log_;
    installPlatform(&platform_);
  }
  ~DiscardingPlatform() { installPlatform(nullptr); }
  DiscardingPlatform(const DiscardingPlatform&) = delete;
  DiscardingPlatform& operator=(const DiscardingPlatform&) = delete;

 private:
  class DiscardingLog final : public Log {
   public:
    void write(std::string_view) override {}
  };

  DiscardingLog log_;
  Platform platform_;
};

}  // namespace parlevo
