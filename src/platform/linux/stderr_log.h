#pragma once

#include <mutex>

#include "platform/log.h"

namespace parlevo {

// Standard error, plus the systemd journal when its socket is there.
class StderrLog final : public Log {
 public:
  StderrLog();
  ~StderrLog() override;
  void write(std::string_view line) override;

 private:
  std::mutex mutex_;
  int journal_ = -1;
};

}  // namespace parlevo
