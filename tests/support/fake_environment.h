/*
 * Variables come from a map the test fills, not from the process; a name missing there reads as
 * unset.
 */
#pragma once

#include <map>

#include "platform/environment.h"

namespace parlevo::testing {

class FakeEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> values;
};

}  // namespace parlevo::testing
