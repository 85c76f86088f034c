#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace parlevo {

// One Facebook user access token: its text, when it stops being usable and the
// permission text it was obtained for. Any thread; one owner at a time.
class FacebookAuthenticationToken {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Nonzero seconds set the expiry that far from now (negative: already passed);
  // zero means the token never expires.
  FacebookAuthenticationToken(std::string token, double secondsToExpiry,
                              std::optional<std::string> permissions);

  const std::string& authenticationToken() const { return authenticationToken_; }
  const std::optional<TimePoint>& expiry() const { return expiry_; }
  void setExpiry(std::optional<TimePoint> expiry) { expiry_ = expiry; }
  const std::optional<std::string>& permissions() const { return permissions_; }
  bool operator==(const FacebookAuthenticationToken&) const = default;

 private:
  std::string authenticationToken_;
  std::optional<TimePoint> expiry_;
  std::optional<std::string> permissions_;
};

}  // namespace parlevo
