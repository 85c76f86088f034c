// Reads requests the way RFC 9112 asks a strict server to: one line ending (CRLF, or a
// bare LF), no folded or malformed fields, and nothing a browser at this address would
// not send. Host must appear exactly once and the target must be a path, so that no
// request names another server than the one its connection reached.
#include "platform/linux/http_request_parser.h"

#include <algorithm>
#include <utility>

#include "support/ascii_case.h"

namespace parlevo {

namespace {

bool isTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  size_t start = text.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kSpace) - start + 1);
}

// Control characters, a bare CR among them, end a request in any line of its head.
bool hasControl(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
  });
}

// An origin-form target: a path and an optional query, printable ASCII only.
bool isOriginForm(std::string_view target) {
  return !target.empty() && target.front() == '/' &&
         std::all_of(target.begin(), target.end(),
                     [](char c) { return c > ' ' && c < 0x7f && c != '#'; });
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

HttpRequestParser::State HttpRequestParser::feed(std::string_view bytes) {
  while (state_ == State::reading && !headRead_ && !bytes.empty()) {
    size_t end = bytes.find('\n');
    size_t part = end == std::string_view::npos ? bytes.size() : end + 1;
    headSize_ += part;
    if (headSize_ > kMaxHead) {
      refuse(431);
      break;
    }
    line_.append(bytes.substr(0, std::min(part, end)));
    bytes.remove_prefix(part);
    if (end == std::string_view::npos) break;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    takeLine(std::exchange(line_, {}));
  }
  if (state_ == State::reading && headRead_) {
    request_.body.append(bytes.substr(0, length_ - request_.body.size()));
    if (request_.body.size() == length_) state_ = State::complete;
  }
  return state_;
}

void HttpRequestParser::takeLine(std::string_view line) {
  if (hasControl(line)) return refuse(400);
  if (!requestLineRead_) {
    // Empty lines before the request line are left over from an earlier message.
    if (!line.empty()) takeRequestLine(line);
    return;
  }
  if (line.empty()) return endHead();
  takeField(line);
}

void HttpRequestParser::takeRequestLine(std::string_view line) {
  requestLineRead_ = true;
  size_t first = line.find(' ');
  size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return refuse(400);
  std::string_view method = line.substr(0, first);
  std::string_view target = line.substr(first + 1, second - first - 1);
  std::string_view version = line.substr(second + 1);
  if (!isToken(method)) return refuse(400);
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !isDigit(version[5]) ||
      version[6] != '.' || !isDigit(version[7])) {
    return refuse(400);
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(505);
  // The absolute form could name a host other than the Host field does.
  if (!isOriginForm(target)) return refuse(400);
  request_.method = method;
  size_t query = target.find('?');
  request_.path = target.substr(0, query);
  if (query != std::string_view::npos) request_.query = target.substr(query + 1);
}

void HttpRequestParser::takeField(std::string_view line) {
  size_t colon = line.find(':');
  // A line folded onto the one before, or white space before the colon, is refused.
  if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return refuse(400);
  std::string_view name = line.substr(0, colon);
  std::string_view value = trimmed(line.substr(colon + 1));
  if (equalsIgnoringAsciiCase(name, "Host")) {
    ++hostFields_;
    request_.host = value;
  } else if (equalsIgnoringAsciiCase(name, "Content-Length")) {
    if (lengthSeen_ || value.empty()) return refuse(400);
    lengthSeen_ = true;
    for (char c : value) {
      if (!isDigit(c)) return refuse(400);
      length_ = length_ * 10 + static_cast<size_t>(c - '0');
      if (length_ > kMaxBody) return refuse(413);
    }
  } else if (equalsIgnoringAsciiCase(name, "Transfer-Encoding")) {
    // A form post from a browser states its length; a chunked body is not read here.
    std::string_view last = trimmed(value.substr(value.rfind(',') + 1));
    return refuse(equalsIgnoringAsciiCase(last, "chunked") ? 411 : 501);
  }
}

void HttpRequestParser::endHead() {
  if (hostFields_ != 1) return refuse(400);
  headRead_ = true;
  if (length_ == 0) state_ = State::complete;
}

void HttpRequestParser::refuse(int status) {
  state_ = State::refused;
  refusal_ = status;
}

}  // namespace parlevo
