#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "facebook/device_login_answer.h"

namespace parlevo {

class Facebook;

// A Facebook login for devices: asks the service for a code, has the game show it (and
// the desktop's browser open the address where the user enters it), then polls the
// login's status every interval the service gives, never sooner, until a token, an
// error or the code's end. The token is handed to the parent as the login window hands
// over its login-success address. Letting go of the object stops it without a word.
// Main thread only; the exchanges run off it in the HTTP client.
class FacebookDeviceLogin final : public std::enable_shared_from_this<FacebookDeviceLogin> {
 public:
  // Each request gets this long for its answer.
  static constexpr std::chrono::seconds kRequestLimit{30};
  // A "too fast" answer lengthens the interval by this much.
  static constexpr std::chrono::seconds kSlowDown{5};

  FacebookDeviceLogin(std::weak_ptr<Facebook> parent, const std::string& appId,
                      const std::string& clientToken, std::optional<std::string> permissions);

  // Asks for the code; the outcome reaches the parent, perhaps at once.
  void start();

  // From one exchange, known by its number: a late answer of an exchange that is no
  // longer awaited changes nothing.
  void answered(unsigned exchange, int status, const std::string& body);
  void failed(unsigned exchange, const std::string& description);

 private:
  void send(const std::string& url, std::string body);
  void codeArrived(const DeviceCode& code);
  void poll();
  void pollAfterInterval();
  void fail(const std::string& why);

  std::weak_ptr<Facebook> parent_;
  std::string clientToken_;  // never logged, nor is the access token made with it
  std::string accessToken_;  // the app id and the client token
  std::optional<std::string> permissions_;
  // Read once: a host setting changed from code meanwhile never redirects the polls.
  std::string loginAddress_;
  std::string statusAddress_;
  std::optional<DeviceCode> code_;
  std::chrono::seconds interval_{0};
  unsigned exchange_ = 0;  // the awaited exchange; none when 0
  unsigned lastExchange_ = 0;
  bool ended_ = false;
};

}  // namespace parlevo
