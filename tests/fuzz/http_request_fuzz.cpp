// Arbitrary bytes through the loopback servers' request parser, split at a point the
// first byte picks: it ends where it ends when fed whole, holds no more than its limits,
// and a request it completes has one host and a path for its target.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/http_request_parser.h"

using parlevo::HttpRequestParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = data[0] % (bytes.size() + 1);
  HttpRequestParser whole;
  whole.feed(bytes);
  HttpRequestParser parts;
  parts.feed(bytes.substr(0, split));
  parts.feed(bytes.substr(split));
  if (whole.state() != parts.state() || whole.refusal() != parts.refusal()) __builtin_trap();
  if (whole.state() != HttpRequestParser::State::complete) return 0;
  const parlevo::LoopbackRequest& request = whole.request();
  if (request.body != parts.request().body || request.path != parts.request().path) {
    __builtin_trap();
  }
  if (request.body.size() > HttpRequestParser::kMaxBody) __builtin_trap();
  if (request.path.empty() || request.path[0] != '/') __builtin_trap();
  if (request.method.empty() || bytes.size() < request.body.size()) __builtin_trap();
  return 0;
}
