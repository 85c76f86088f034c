/*
 * Feeds request text to HttpRequestParser and checks the state it ends in, the request it read or
 * the status it refuses with. The tables run each case through `parsed`, which gives one parser
 * all bytes at once and another a byte at a time, so no result may depend on how the network
 * splits the data. A last test steps through one request by hand to see the states in between.
 */
#include "platform/linux/http_request_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parlevo {
namespace {

using State = HttpRequestParser::State;

// Feeds the bytes at once and one at a time: both must come to the same end.
std::vector<HttpRequestParser> parsed(const std::string& bytes) {
  HttpRequestParser whole;
  whole.feed(bytes);
  HttpRequestParser piecemeal;
  // Goes on feeding after a parser has completed or refused, so later bytes must not change the
  // outcome either.
  for (char c : bytes) piecemeal.feed(std::string_view(&c, 1));
  return {whole, piecemeal};
}

// `expected` lists method, host, path, query and body, in that order.
struct Accepted {
  const char* name;
  std::string bytes;
  LoopbackRequest expected;
};

TEST(HttpRequestParser, ReadsTheRequestsABrowserSends) {
  // Must be as long as the 65536 written in its case: with fewer bytes the parser would still be
  // waiting for the rest.
  const std::string big(HttpRequestParser::kMaxBody, 'b');
  const Accepted cases[] = {
      {"get with a query",
       "GET /facebook/login?a=%20b&c HTTP/1.1\r\nHost: 127.0.0.1:9\r\n\r\n",
       {"GET", "127.0.0.1:9", "/facebook/login", "a=%20b&c", ""}},
      {"post with a body",
       "POST /p HTTP/1.1\r\nhost:  127.0.0.1 \r\ncontent-length: 7\r\n\r\nx=1&y=2",
       {"POST", "127.0.0.1", "/p", "", "x=1&y=2"}},
      {"bare line feeds, an empty line before",
       "\r\nGET / HTTP/1.0\nHost: h\n\n",
       {"GET", "h", "/", "", ""}},
      {"the largest body",
       "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 65536\r\n\r\n" + big,
       {"POST", "h", "/", "", big}},
      {"bytes after the body are not read",
       "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nabGET / HTTP/1.1\r\n",
       {"POST", "h", "/", "", "ab"}},
      {"an empty query and tabs around a value",
       "GET /? HTTP/1.1\r\nHost:\th\t\r\n\r\n",
       {"GET", "h", "/", "", ""}},
  };
  for (const Accepted& c : cases) {
    for (const HttpRequestParser& parser : parsed(c.bytes)) {
      ASSERT_EQ(parser.state(), State::complete) << c.name << " " << parser.refusal();
      const LoopbackRequest& request = parser.request();
      EXPECT_EQ(request.method, c.expected.method) << c.name;
      EXPECT_EQ(request.host, c.expected.host) << c.name;
      EXPECT_EQ(request.path, c.expected.path) << c.name;
      EXPECT_EQ(request.query, c.expected.query) << c.name;
      EXPECT_EQ(request.body, c.expected.body) << c.name;
    }
  }
}

struct Refused {
  const char* name;
  std::string bytes;
  int status;
};

TEST(HttpRequestParser, RefusesWhatItWillNotServeAsSoonAsItIsKnown) {
  // Many cases stop before the blank line that ends a head, so the refusal has to come from the
  // lines read so far. The NUL case passes a length because a string built from the bare literal
  // would stop at the NUL. The last case exceeds the head limit by 19 bytes: 16 for the request
  // line and 3 for `X: `.
  const Refused cases[] = {
      {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
      {"Host twice, the right one last",
       "GET / HTTP/1.1\r\nHost: evil.example\r\nHost: 127.0.0.1:9\r\n\r\n", 400},
      {"absolute form", "GET http://127.0.0.1:9/facebook/login HTTP/1.1\r\nHost: 127.0.0.1:9\r\n",
       400},
      {"authority form", "CONNECT 127.0.0.1:9 HTTP/1.1\r\n", 400},
      {"asterisk form", "OPTIONS * HTTP/1.1\r\n", 400},
      {"a fragment in the target", "GET /#x HTTP/1.1\r\n", 400},
      {"non-ASCII in the target", "GET /\xc3\xa9 HTTP/1.1\r\n", 400},
      {"two spaces in the request line", "GET  / HTTP/1.1\r\n", 400},
      {"no version", "GET /\r\n", 400},
      {"a malformed version", "GET / HTTP/1.10\r\n", 400},
      {"an unknown version", "GET / HTTP/2.0\r\n", 505},
      {"a method that is no token", "G(T / HTTP/1.1\r\n", 400},
      {"a length over the limit, before the head ends",
       "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 65537\r\n", 413},
      {"a length past any integer",
       "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n", 413},
      {"a length that is a list", "POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n", 400},
      {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n", 400},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n", 400},
      {"a chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n", 411},
      {"an unknown coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n", 501},
      {"a folded line", "GET / HTTP/1.1\r\nHost: h\r\n x\r\n", 400},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : h\r\n", 400},
      {"no colon", "GET / HTTP/1.1\r\nHost\r\n", 400},
      {"a bare CR in a value", "GET / HTTP/1.1\r\nHost: h\rX: y\r\n", 400},
      {"a NUL in a value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n", 25), 400},
      {"a head over the limit",
       "GET / HTTP/1.1\r\nX: " + std::string(HttpRequestParser::kMaxHead, 'x'), 431},
  };
  for (const Refused& c : cases) {
    for (const HttpRequestParser& parser : parsed(c.bytes)) {
      EXPECT_EQ(parser.state(), State::refused) << c.name;
      // A repeated length is refused even when both values agree, and one too large for any
      // integer gives 413, like 65537, not 400. `gzip, chunked` gives 411 but `gzip` alone 501.
      EXPECT_EQ(parser.refusal(), c.status) << c.name;
    }
  }
}

TEST(HttpRequestParser, WaitsForTheRestOfTheHeadAndThenOfTheBody) {
  HttpRequestParser parser;
  // The length is known here, but the blank line is missing, so the head does not count as read.
  EXPECT_EQ(parser.feed("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n"), State::reading);
  EXPECT_FALSE(parser.headRead());
  // The line break ends the head, and `ab` is already half of the four body bytes.
  EXPECT_EQ(parser.feed("\r\nab"), State::reading);
  EXPECT_TRUE(parser.headRead());
  // Only `cd` is still needed; `ef` is dropped.
  EXPECT_EQ(parser.feed("cdef"), State::complete);
  EXPECT_EQ(parser.request().body, "abcd");
  EXPECT_EQ(parser.feed("GET"), State::complete);
}

}  // namespace
}  // namespace parlevo
