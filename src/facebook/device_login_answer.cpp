/*
 * Turns the HTTP status and body of a device login's answers into typed results, and builds the
 * message that shows the user's code. Both readers parse the body once, look for an error object
 * first and only then require status 200 and the expected fields. Nothing is kept between calls,
 * and unusable input comes back as a failure text, not as an exception from the parser.
 */
#include "facebook/device_login_answer.h"

#include <nlohmann/json.hpp>

namespace parlevo {

namespace {

// These three are compared with the error's "error_subcode"; they separate answers that have a
// kind of their own from plain failures.
constexpr long kPending = 1349174;
constexpr long kTooFast = 1349172;
constexpr long kExpired = 1349152;
constexpr std::chrono::seconds kDefaultInterval{5};
constexpr const char* kNotExpected = "the service's answer was not the JSON expected";

// Read quietly: an answer that is not JSON is the game's to hear of, not the log's.
std::optional<nlohmann::json> objectOf(const std::string& body) {
  // Checked before parsing, so an oversized body costs no parse: 65536 bytes still pass, 65537 do
  // not.
  if (body.size() > kLongestDeviceAnswer) return std::nullopt;
  // The false turns parse exceptions off: malformed text gives a discarded value, which the object
  // test rejects together with arrays and bare numbers.
  nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

// A missing field, a field of another type and an empty string all give nothing, so callers need
// one test.
std::optional<std::string> textField(const nlohmann::json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// A code lives minutes; longer than this is no answer the service gives, and would
// overflow the delayed calls' milliseconds.
constexpr long kLongestCodeSeconds = 24 * 60 * 60;

// Whole seconds above zero, up to a day.
std::optional<long> secondsField(const nlohmann::json& object, const char* name) {
  auto found = object.find(name);
  // Only JSON integers count: 5 is read, while 5.0 and "5" are refused.
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  // The range is tested on the long long, before the cast to a long that may be narrower. 86400
  // passes; 0 and 86401 do not.
  if (value <= 0 || value > kLongestCodeSeconds) return std::nullopt;
  return static_cast<long>(value);
}

// The error object of an error answer, when the body is one.
std::optional<nlohmann::json> errorOf(const std::optional<nlohmann::json>& answer) {
  if (!answer) return std::nullopt;
  auto found = answer->find("error");
  if (found == answer->end() || !found->is_object()) return std::nullopt;
  return *found;
}

std::string errorText(const nlohmann::json& error) {
  if (std::optional<std::string> message = textField(error, "message")) {
    return "the service refused it: " + *message;
  }
  return "the service refused it";
}

}  // namespace

DeviceCodeAnswer readDeviceCodeAnswer(int status, const std::string& body) {
  DeviceCodeAnswer result;
  std::optional<nlohmann::json> answer = objectOf(body);
  // The error object is looked for before the status is judged, so the service's own message is
  // reported whatever the status was.
  if (std::optional<nlohmann::json> error = errorOf(answer)) {
    result.failure = errorText(*error);
    return result;
  }
  if (status != 200 || !answer) {
    result.failure = kNotExpected;
    return result;
  }
  DeviceCode code;
  std::optional<std::string> text = textField(*answer, "code");
  std::optional<std::string> userCode = textField(*answer, "user_code");
  std::optional<std::string> address = textField(*answer, "verification_uri");
  std::optional<long> expiresIn = secondsField(*answer, "expires_in");
  std::optional<long> interval = secondsField(*answer, "interval");
  // A missing interval is allowed and becomes five seconds below, but one that is present and
  // unusable, such as 0, fails the whole answer.
  if (!text || !userCode || !address || !expiresIn || (answer->contains("interval") && !interval)) {
    result.failure = kNotExpected;
    return result;
  }
  result.code = DeviceCode{*text, *userCode, *address, std::chrono::seconds(*expiresIn),
                           interval ? std::chrono::seconds(*interval) : kDefaultInterval};
  return result;
}

DeviceStatusAnswer readDeviceStatusAnswer(int status, const std::string& body) {
  DeviceStatusAnswer result;
  std::optional<nlohmann::json> answer = objectOf(body);
  if (std::optional<nlohmann::json> error = errorOf(answer)) {
    auto subcode = error->find("error_subcode");
    // A missing or non-integer subcode counts as 0, which matches none of the three kinds and so
    // ends as a failure with the error's text.
    const long kind =
        subcode != error->end() && subcode->is_number_integer() ? subcode->get<long>() : 0;
    if (kind == kPending) {
      result.kind = DeviceStatusAnswer::Kind::Pending;
    } else if (kind == kTooFast) {
      result.kind = DeviceStatusAnswer::Kind::TooFast;
    } else if (kind == kExpired) {
      result.kind = DeviceStatusAnswer::Kind::Expired;
    } else {
      // The kind needs no setting here, because a new result starts as Failed.
      result.failure = errorText(*error);
    }
    return result;
  }
  std::optional<std::string> token = answer ? textField(*answer, "access_token") : std::nullopt;
  if (status != 200 || !token) {
    result.failure = kNotExpected;
    return result;
  }
  // Zero is accepted here and there is no one-day limit, so secondsField would not do: it would
  // refuse both 0 and 5184000. A missing field leaves the default 0, a token without expiry.
  if (answer->contains("expires_in")) {
    const nlohmann::json& seconds = (*answer)["expires_in"];
    if (!seconds.is_number_integer() || seconds.get<long>() < 0) {
      result.failure = kNotExpected;
      return result;
    }
    result.expiresIn = static_cast<double>(seconds.get<long>());
  }
  // Set only after the last check, so each failing return above leaves the kind at Failed.
  result.kind = DeviceStatusAnswer::Kind::Token;
  result.token = *token;
  return result;
}

std::string deviceCodeMessage(const DeviceCode& code) {
  // The ordered type keeps the keys as listed, where the plain one would sort them. The code used
  // for polling is left out of the message.
  nlohmann::ordered_json message = {{"user_code", code.userCode},
                                    {"verification_uri", code.verificationUri},
                                    {"expires_in", code.expiresIn.count()}};
  return message.dump();
}

}  // namespace parlevo
