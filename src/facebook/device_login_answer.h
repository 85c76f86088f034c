#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace parlevo {

// What the service gives for a device login: the code the plug-in polls with, the
// code the user enters at the address, how long both last and how often to poll.
struct DeviceCode {
  std::string code;
  std::string userCode;
  std::string verificationUri;
  std::chrono::seconds expiresIn{0};
  std::chrono::seconds interval{0};
};

// The answer to the request for a code: the code, or why there is none.
struct DeviceCodeAnswer {
  std::optional<DeviceCode> code;
  std::string failure;
};

// One answer to a poll of the login's status.
struct DeviceStatusAnswer {
  enum class Kind { Pending, TooFast, Expired, Token, Failed };
  Kind kind = Kind::Failed;
  std::string token;     // Token: the access token
  double expiresIn = 0;  // Token: seconds, zero for a token that never expires
  std::string failure;   // Failed: why
};

// The service's answers are small: a longer body is no answer of its, and is not kept.
inline constexpr size_t kLongestDeviceAnswer = 64 * 1024;

// The texts say why in words and hold the service's own error message where it gave
// one; never the body otherwise. Any thread.
DeviceCodeAnswer readDeviceCodeAnswer(int status, const std::string& body);
DeviceStatusAnswer readDeviceStatusAnswer(int status, const std::string& body);

// What the game hears: {"user_code":..., "verification_uri":..., "expires_in":N}.
std::string deviceCodeMessage(const DeviceCode& code);

}  // namespace parlevo
