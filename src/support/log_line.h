#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parlevo {

// A value filled into a log line: control characters are escaped so that one line
// stays one line; an absent text reads "(null)".
std::string logValue(std::string_view text);
std::string logValue(const std::optional<std::string>& text);
std::string logValue(const char* utf8);

// Replaces each "%@" of the fixed text, in order, by the next value.
std::string fillLogLine(std::string_view fixed, std::initializer_list<std::string> values);

// Writes one line through the platform's log sink.
void logLine(std::string_view fixed);
void logLine(std::string_view fixed, std::initializer_list<std::string> values);

}  // namespace parlevo
