/*
 * Makes C strings printable on one line and tells by exact method name whether a parameter should
 * shrink to its byte count.
 */
#include "shown_text.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace parlevo::host {

std::string shownText(const char* utf8) {
  if (utf8 == nullptr) return "(null)";
  std::string out;
  for (const char* p = utf8; *p != '\0'; ++p) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and get escaped as control
    // characters.
    auto byte = static_cast<unsigned char>(*p);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Holds four characters plus the terminator: 0x1B becomes \x1B.
      std::array<char, 5> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
      out += hex.data();
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string hiddenText(const char* utf8) {
  if (utf8 == nullptr) return "(null)";
  return "(hidden, " + std::to_string(std::strlen(utf8)) + " bytes)";
}

// Check for null before calling; a string_view cannot be built from it.
bool carriesCredential(std::string_view method) {
  return method == "didReceiveAccessToken" || method == "loginFinished" ||
         method == "dialogFinishedWithUrl";
}

}  // namespace parlevo::host
