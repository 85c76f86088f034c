#pragma once

#include <string>
#include <string_view>

namespace parlevo {

// ASCII letters only, as protocol names, header names and host names compare: no
// locale, and other bytes stay as they are. Any thread.
char asciiLower(char c);
std::string asciiLowered(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace parlevo
