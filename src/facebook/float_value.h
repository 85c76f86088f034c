#pragma once

#include <string_view>

namespace parlevo {

// The text's leading decimal number read in single precision, then widened: leading
// white space is skipped, the longest leading number (sign, digits, decimal point,
// exponent) is read, and a text without one gives 0. Any thread.
double floatValue(std::string_view text);

}  // namespace parlevo
