/*
 * Builds log lines in two steps: logValue makes a text fit for one line, then fillLogLine puts it
 * into a fixed pattern and logLine hands the result to the platform's sink. The fill step does no
 * escaping of its own, so text from outside has to pass through logValue first.
 */
#include "support/log_line.h"

#include <cstdio>

#include "platform/log.h"
#include "platform/platform.h"
#include "support/utf8.h"

namespace parlevo {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      char hex[5];
      // Backslash, x, two digits and the terminator take exactly the five chars: 0x1B becomes
      // \x1B.
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
}

}  // namespace

std::string logValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      appendEscaped(out, byte);
      continue;
    }
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR end lines in some log viewers.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      out += "\\u0085";
      ++i;
      continue;
    }
    // The two separators are E2 80 A8 and E2 80 A9; masking off the last bit accepts both.
    if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

std::string logValue(const std::optional<std::string>& text) {
  return text ? logValue(std::string_view(*text)) : std::string("(null)");
}

std::string logValue(const char* utf8) {
  // Bytes that are not UTF-8 are logged like a null pointer.
  if (utf8 == nullptr || !isValidUtf8(utf8)) return "(null)";
  return logValue(std::string_view(utf8));
}

std::string fillLogLine(std::string_view fixed, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  size_t start = 0;
  for (size_t at = fixed.find("%@"); at != std::string_view::npos; at = fixed.find("%@", start)) {
    out.append(fixed.substr(start, at - start));
    // With too few values the remaining marks vanish; surplus values are ignored. Only the fixed
    // text is searched, so a "%@" inside a value stays.
    if (next != values.end()) out += *next++;
    start = at + 2;
  }
  out.append(fixed.substr(start));
  return out;
}

void logLine(std::string_view fixed) {
  platform().log->write(fixed);
}

void logLine(std::string_view fixed, std::initializer_list<std::string> values) {
  platform().log->write(fillLogLine(fixed, values));
}

}  // namespace parlevo
