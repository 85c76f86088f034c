// Arbitrary bytes through urlEncodeValue: the result holds only kept characters and
// %XX escapes of the others, and decodes back to the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/url_query.h"

namespace {

bool isKept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.!~*'();/:@$,").find(c) != std::string_view::npos;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  __builtin_trap();  // escapes are upper-case hexadecimal
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const std::string escaped = parlevo::urlEncodeValue(value);
  std::string decoded;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (isKept(escaped[i])) {
      decoded += escaped[i];
      continue;
    }
    if (escaped[i] != '%' || i + 2 >= escaped.size()) __builtin_trap();
    const char byte = static_cast<char>(hexDigit(escaped[i + 1]) * 16 + hexDigit(escaped[i + 2]));
    if (isKept(byte)) __builtin_trap();  // escaped a character that needs none
    decoded += byte;
    i += 2;
  }
  if (decoded != value) __builtin_trap();
  return 0;
}
