/*
 * Copies a variable out of getenv's own storage; an unset one gives nullopt, an empty one an empty
 * string.
 */
#pragma once

#include <cstdlib>

#include "platform/environment.h"

namespace parlevo {

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace parlevo
