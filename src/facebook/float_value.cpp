#include "facebook/float_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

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

// The power of ten of the number's first nonzero digit, exponent included; only
// its sign matters, to tell overflow from underflow.
long decimalMagnitude(std::string_view number) {
  size_t point = number.find('.');
  size_t exponentAt = number.find_first_of("eE");
  long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    bool negative = number[exponentAt + 1] == '-';
    for (size_t i = exponentAt + 1; i < number.size(); ++i) {
      if (isDigit(number[i]) && exponent < 100000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  size_t mantissaEnd = std::min(exponentAt, number.size());
  if (point == std::string_view::npos) point = mantissaEnd;
  for (size_t i = 0; i < mantissaEnd; ++i) {
    if (!isDigit(number[i]) || number[i] == '0') continue;
    long power = i < point ? static_cast<long>(point - i) - 1 : -static_cast<long>(i - point);
    return power + exponent;
  }
  return -1;
}

}  // namespace

double floatValue(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  std::string_view number = text.substr(start, numberLength(text.substr(start)));
  if (number.empty()) return 0;
  // from_chars takes no "+" and reads the same text in every locale.
  if (number[0] == '+') number.remove_prefix(1);
  float value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
      std::errc::result_out_of_range) {
    const float magnitude = decimalMagnitude(number) >= 0 ? HUGE_VALF : 0.0f;
    value = number[0] == '-' ? -magnitude : magnitude;
  }
  return static_cast<double>(value);
}

}  // namespace parlevo
