#pragma once

#include <optional>
#include <string>

namespace parlevo {

// What a login-success address carries, cut out as it stands: the token, its lifetime
// in seconds and the error description (a fixed text when it carries neither).
struct LoginAnswer {
  std::optional<std::string> token;
  double seconds = 0;
  std::optional<std::string> error;
};
LoginAnswer loginAnswer(const std::string& url);

// The value after the first case-insensitive occurrence of `name` (which includes its
// "=") up to the next "&" or the end, unchanged; absent when `name` does not occur.
std::optional<std::string> extractParameter(const std::string& name, const std::string& url);

}  // namespace parlevo
