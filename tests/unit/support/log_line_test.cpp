/*
 * Checks that logged values stay on one line and that placeholders in a log line are filled from
 * left to right.
 */
#include "support/log_line.h"

#include <gtest/gtest.h>

namespace parlevo {
namespace {

TEST(LogValue, EscapesWhatWouldBreakTheLine) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The explicit length keeps the NUL inside the string. Line separators beyond ASCII are escaped
  // too, while é passes unchanged.
  const Case cases[] = {
      {"plain", "plain"},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"esc\x1b[2J\x7f", "esc\\x1B[2J\\x7F"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"x\xE2\x80\xA8y\xE2\x80\xA9z\xC2\x85", "x\\u2028y\\u2029z\\u0085"},
  };
  for (const auto& c : cases) EXPECT_EQ(logValue(std::string_view(c.in)), c.out);
  EXPECT_EQ(logValue(std::optional<std::string>()), "(null)");
  EXPECT_EQ(logValue(static_cast<const char*>(nullptr)), "(null)");
  // Text that is not valid UTF-8 is shown like an absent value.
  EXPECT_EQ(logValue("bad\xFF"), "(null)");
}

TEST(FillLogLine, FillsPlaceholdersInOrder) {
  EXPECT_EQ(fillLogLine("UnitySendMessage( %@, %@, %@ )", {"R", "M", "<redacted>"}),
            "UnitySendMessage( R, M, <redacted> )");
  EXPECT_EQ(fillLogLine("no values", {}), "no values");
  // A placeholder without a value is filled with nothing.
  EXPECT_EQ(fillLogLine("%@%@", {"a"}), "a");
}

}  // namespace
}  // namespace parlevo
