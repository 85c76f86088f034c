/*
 * Compares the complete response text for a LoopbackAnswer, byte for byte, so a change in field
 * order or line endings fails too. An answer that cannot be sent as given becomes an empty 500.
 */
#include "platform/linux/http_answer.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

// Ends with a line break, so Location or Content-Length can follow directly.
const char* const kFixedFields =
    "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
    "Referrer-Policy: no-referrer\r\nConnection: close\r\n";

struct Case {
  const char* name;
  LoopbackAnswer answer;
  std::string text;
};

TEST(HttpAnswer, APageThatNobodyCachesOnAConnectionThatCloses) {
  // Content-Length counts bytes: `é` takes two in UTF-8, so the page has 3 + 2 + 4 = 9. A line
  // break in the location, or status 99, drops the whole answer, including its body and location.
  const Case cases[] = {
      {"a page",
       {201, "<p>é</p>", ""},
       std::string("HTTP/1.1 201 Created\r\n") + kFixedFields +
           "Content-Length: 9\r\n\r\n<p>é</p>"},
      {"a redirect",
       {303, "", "https://www.example.com/dialog?x=1"},
       std::string("HTTP/1.1 303 See Other\r\n") + kFixedFields +
           "Location: https://www.example.com/dialog?x=1\r\nContent-Length: 0\r\n\r\n"},
      {"a status without a known reason",
       {299, "", ""},
       std::string("HTTP/1.1 299 \r\n") + kFixedFields + "Content-Length: 0\r\n\r\n"},
      {"a redirect that would add a field",
       {302, "", "/x\r\nSet-Cookie: a=b"},
       std::string("HTTP/1.1 500 Internal Server Error\r\n") + kFixedFields +
           "Content-Length: 0\r\n\r\n"},
      {"a status out of range",
       {99, "body", ""},
       std::string("HTTP/1.1 500 Internal Server Error\r\n") + kFixedFields +
           "Content-Length: 0\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(httpAnswerText(c.answer), c.text) << c.name;
}

}  // namespace
}  // namespace parlevo
