// Reads only "scheme://authority", the part up to the first "/", "?" or "#" after it,
// and refuses whatever two parsers could read differently, since the origin decides
// where credentials may go.
#include "platform/linux/uri_origin.h"

#include <algorithm>
#include <charconv>

#include "support/ascii_case.h"

namespace parlevo {

namespace {

constexpr unsigned kLargestPort = 65535;

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isSchemeCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}
bool isHostCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isIpv6Character(char c) {
  // Tests characters only, not whether the literal is well formed; a zone after "%" is refused.
  return isHexDigit(c) || c == ':' || c == '.';
}

template <typename Test>
bool allOf(std::string_view text, Test test) {
  return std::all_of(text.begin(), text.end(), test);
}

// The host and, after a colon, the port text; false when the authority is neither
// "host[:port]" nor "[ipv6][:port]".
bool splitAuthority(std::string_view authority, std::string_view& host, std::string_view& port) {
  // For "[::1]:8080" the host is "[::1]", brackets kept, and afterHost is ":8080"; for
  // "example.com" afterHost is empty.
  std::string_view afterHost;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view literal = authority.substr(1, close - 1);
    if (literal.find(':') == std::string_view::npos || !allOf(literal, isIpv6Character)) {
      return false;
    }
    host = authority.substr(0, close + 1);
    afterHost = authority.substr(close + 1);
  } else {
    // Without a colon find() gives npos and the host is the whole authority. In "user@host" the
    // "@" fails the host test.
    host = authority.substr(0, authority.find(':'));
    if (host.empty() || !allOf(host, isHostCharacter)) return false;
    afterHost = authority.substr(host.size());
  }
  if (afterHost.empty()) {
    port = {};
    return true;
  }
  if (afterHost.front() != ':') return false;
  port = afterHost.substr(1);
  return true;
}

}  // namespace

std::string originOf(std::string_view address) {
  const size_t colon = address.find(':');
  // An empty address has no colon, so front() is not reached for it.
  if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(address.front())) return {};
  const std::string scheme = asciiLowered(address.substr(0, colon));
  if (!allOf(scheme, isSchemeCharacter)) return {};
  std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  std::string_view host;
  std::string_view portText;
  // Without a delimiter the whole rest is the authority. "user:pw@host" splits into host "user"
  // and port "pw@host", which the digit test below refuses.
  if (!splitAuthority(rest.substr(0, rest.find_first_of("/?#")), host, portText)) return {};
  unsigned port = scheme == "https" ? 443 : 80;
  // "host:" names the default port.
  if (!portText.empty()) {
    if (!allOf(portText, isAsciiDigit)) return {};
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // "70000" parses but exceeds the largest port; a number too big for unsigned comes back as an
    // error.
    if (error != std::errc() || end != portText.data() + portText.size() || port > kLargestPort) {
      return {};
    }
  }
  return scheme + "://" + asciiLowered(host) + ":" + std::to_string(port);
}

}  // namespace parlevo
