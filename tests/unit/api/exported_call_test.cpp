/*
 * Checks the layer between the C exports and the core: how C strings and ints become arguments,
 * how text goes back to the host and how a call is wrapped. The two text rules run over one table
 * of inputs. The wrapper tests read the fake main queue and log to see that the queue is held only
 * while the call runs and that an exception ends as a fallback value and a log line.
 */
#include "api/exported_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "fake_platform.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

// ruleA is what textArgument should give and ruleB what optionalTextArgument should. They part on
// null and empty input, an empty string for the first and nothing for the second; ill-formed UTF-8
// gives nothing under both.
struct TextCase {
  const char* name;
  const char* input;
  std::optional<std::string> ruleA;
  std::optional<std::string> ruleB;
};

class TextRules : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRules, ConvertByRule) {
  const auto& c = GetParam();
  EXPECT_EQ(textArgument(c.input), c.ruleA);
  EXPECT_EQ(optionalTextArgument(c.input), c.ruleB);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRules,
    ::testing::Values(TextCase{"null", nullptr, "", std::nullopt},
                      TextCase{"empty", "", "", std::nullopt},
                      TextCase{"ascii", "abc", "abc", "abc"},
                      TextCase{"accented", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
                      TextCase{"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      TextCase{"lone_continuation", "a\x80", std::nullopt, std::nullopt},
                      TextCase{"overlong", "\xC0\xAF", std::nullopt, std::nullopt},
                      TextCase{"surrogate", "\xED\xA0\x80", std::nullopt, std::nullopt},
                      TextCase{"truncated", "\xE2\x82", std::nullopt, std::nullopt},
                      TextCase{"past_unicode", "\xF4\x90\x80\x80", std::nullopt, std::nullopt}),
    testing::caseName);

// 256 is 0x100, whose lowest byte is 0, so it is false; 0x101 ends in 0x01 and -1 in 0xFF, so both
// are true.
TEST(BooleanArgument, OnlyTheLowestByteCounts) {
  EXPECT_FALSE(booleanArgument(0));
  EXPECT_TRUE(booleanArgument(1));
  EXPECT_FALSE(booleanArgument(256));
  EXPECT_TRUE(booleanArgument(0x101));
  EXPECT_TRUE(booleanArgument(-1));
  EXPECT_TRUE(booleanArgument(0x80));
}

TEST(StringResult, IsAFreshMallocCopyOrNull) {
  EXPECT_EQ(stringResult(std::nullopt), nullptr);
  std::string text = "token";
  char* first = stringResult(text);
  char* second = stringResult(text);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "token");
  EXPECT_NE(first, second);
  EXPECT_NE(first, text.c_str());
  std::free(first);
  std::free(second);
  // An empty text is still a result: it gives an allocated empty string to be freed, not null.
  char* empty = stringResult(std::string());
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  std::free(empty);
}

TEST(ExportedCall, HoldsTheMainQueueWhileItRuns) {
  testing::FakePlatform fake;
  // Starts at -1 so that a call that never ran cannot pass for one that ran without a hold.
  int holdsInside = -1;
  exportedCall("_test", [&] { holdsInside = fake.mainQueue.holds(); });
  EXPECT_EQ(holdsInside, 1);
  EXPECT_EQ(fake.mainQueue.holds(), 0);
}

TEST(ExportedCall, KeepsExceptionsFromTheHostAndLogsAFixedLine) {
  testing::FakePlatform fake;
  // The 7 is the fallback handed back in place of a result. The exception's own text must stay out
  // of the log, as it may hold a secret.
  int result = exportedCall<int>("_test", 7, []() -> int { throw std::runtime_error("secret"); });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(fake.mainQueue.holds(), 0);
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"_test failed with an internal error"});
}

}  // namespace
}  // namespace parlevo
