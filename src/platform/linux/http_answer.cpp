/*
 * Turns a loopback answer into the text of a complete HTTP/1.1 response. The status and redirect
 * address are checked before anything is written, and the page follows the header unchanged,
 * delimited by its length.
 */
#include "platform/linux/http_answer.h"

#include <algorithm>
#include <string_view>

namespace parlevo {

namespace {

// An unlisted status still gets a valid status line: 418 gives "HTTP/1.1 418 " with the space kept
// and no phrase.
std::string_view reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "";  // the reason phrase is optional
  }
}

// A field value may not end the header early: no CR, LF or other control character.
bool isFieldValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace

std::string httpAnswerText(const LoopbackAnswer& answer) {
  // A status of 700 or a line break in the address ends up here; the replacement has status 500
  // and no address, so it passes this check and the recursion stops after one step.
  if (answer.status < 200 || answer.status > 599 || !isFieldValue(answer.location)) {
    return httpAnswerText({500, "", ""});
  }
  std::string text = "HTTP/1.1 " + std::to_string(answer.status) + " ";
  text += reason(answer.status);
  text +=
      "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
      "Referrer-Policy: no-referrer\r\nConnection: close\r\n";
  if (!answer.location.empty()) text += "Location: " + answer.location + "\r\n";
  // Counts bytes, not characters: a page of one "é" in UTF-8 has length 2.
  text += "Content-Length: " + std::to_string(answer.html.size()) + "\r\n\r\n";
  text += answer.html;
  return text;
}

}  // namespace parlevo
