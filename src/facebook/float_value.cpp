#include "facebook/float_value.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace parlevo {

namespace {

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t skipDigits(std::string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The length of the decimal number at the start of the text, 0 when there is none.
size_t numberLength(std::string_view text) {
  size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  size_t digitsEnd = skipDigits(text, at);
  bool digits = digitsEnd > at;
  at = digitsEnd;
  if (at < text.size() && text[at] == '.') {
    size_t fractionEnd = skipDigits(text, at + 1);
    digits = digits || fractionEnd > at + 1;
    at = fractionEnd;
  }
  if (!digits) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    size_t exponentEnd = skipDigits(text, exponent);
    if (exponentEnd > exponent) at = exponentEnd;
  }
  return at;
}

}  // namespace

double floatValue(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  std::string_view number = text.substr(start, numberLength(text.substr(start)));
  if (number.empty()) return 0;
  // strtof in the C locale reads the same text whatever the game's locale is.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string digits(number);
  errno = 0;
  float value = strtof_l(digits.c_str(), nullptr, classic);
  // Out of range: an overflow is already infinite; an underflow counts as zero.
  if (errno == ERANGE && !std::isinf(value)) value = number[0] == '-' ? -0.0f : 0.0f;
  return static_cast<double>(value);
}

}  // namespace parlevo
