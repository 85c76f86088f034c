#pragma once

#include <optional>
#include <string>

namespace parlevo {

// The process environment, where host settings come from. Any thread.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

}  // namespace parlevo
