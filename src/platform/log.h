#pragma once

#include <string_view>

namespace parlevo {

// The one sink every log line goes through. Any thread; one call is one line,
// already free of control characters.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(std::string_view line) = 0;
};

}  // namespace parlevo
