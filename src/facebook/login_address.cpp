// Implements the cut of a login-success address that the login window and the browser
// login share.
#include "facebook/login_address.h"

#include <string_view>

#include "facebook/float_value.h"

namespace parlevo {

namespace {

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

LoginAnswer loginAnswer(const std::string& url) {
  LoginAnswer answer;
  answer.token = extractParameter("access_token=", url);
  answer.seconds = floatValue(extractParameter("expires_in=", url).value_or(""));
  answer.error = extractParameter("error_description=", url);
  if (!answer.token && !answer.error) answer.error = "no access token in the login response";
  return answer;
}

std::optional<std::string> extractParameter(const std::string& name, const std::string& url) {
  // Case-insensitive search for both the name and the "&" after its value.
  const std::string haystack = asciiLower(url);
  size_t at = haystack.find(asciiLower(name));
  if (at == std::string::npos) return std::nullopt;
  size_t start = at + name.size();
  size_t end = haystack.find('&', start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace parlevo
