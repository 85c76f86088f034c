/*
 * Runs the usage report against a fake platform and reads back the one HTTP exchange it leaves.
 * Each parameter pairs an optional app id with the exact form body expected for it, and the shared
 * test body checks method, URL, headers, body and timeout. A second suite sends nothing and pins
 * the sizes of the request that usageReportRequest builds.
 */
#include "facebook/usage_report.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "named_cases.h"

namespace parlevo {
namespace {

using testing::PrintTo;

struct ReportCase {
  const char* name;
  std::optional<std::string> appId;
  std::string body;
};

class UsageReport : public ::testing::TestWithParam<ReportCase> {
 protected:
  void TearDown() override { EXPECT_TRUE(fake.log.take().empty()); }
  testing::FakePlatform fake;
};

TEST_P(UsageReport, PostsTheFormWithItsLength) {
  sendUsageReport(GetParam().appId);
  auto exchanges = fake.http.take();
  ASSERT_EQ(exchanges.size(), 1u);
  const HttpRequest& request = exchanges[0].request;
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://127.0.0.1:9/impression.php");
  EXPECT_EQ(request.body, GetParam().body);
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Content-Length", std::to_string(GetParam().body.size())},
                                 {"Content-Type", "application/x-www-form-urlencoded"}}));
  // Compared as unsigned, because where char is signed a raw 0xC3 would be negative and pass. The
  // bytes C3 A9 of the utf8_escaped case have to arrive as %C3%A9.
  for (unsigned char c : request.body) EXPECT_LT(c, 0x80);
  EXPECT_EQ(exchanges[0].delegate, nullptr);
  ASSERT_EQ(fake.http.synchronousTimeouts.size(), 1u);
  EXPECT_GT(fake.http.synchronousTimeouts[0].count(), 0);
  EXPECT_LE(fake.http.synchronousTimeouts[0], std::chrono::minutes(1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageReport,
    ::testing::Values(
        ReportCase{"abc", "abc",
                   "plugin=featured_resources&payload=%7B%22appid%22:%22abc%22,%22resource%22:%"
                   "22vossel_parlevo%22,%22version%22:%221.0.0%22%7D"},
        ReportCase{"no_app_id", std::nullopt, "plugin=featured_resources&payload=%7B%7D"},
        ReportCase{"form_characters_escaped", "&=+",
                   "plugin=featured_resources&payload=%7B%22appid%22:%22%26%3D%2B%22,%22resource%"
                   "22:%22vossel_parlevo%22,%22version%22:%221.0.0%22%7D"},
        ReportCase{"utf8_escaped", "caf\xC3\xA9",
                   "plugin=featured_resources&payload=%7B%22appid%22:%22caf%C3%A9%22,%22resource%"
                   "22:%22vossel_parlevo%22,%22version%22:%221.0.0%22%7D"}),
    testing::caseName);

TEST(UsageReportSizes, MatchTheServicesExamples) {
  testing::FakePlatform fake;
  // Without an app id the body is the 34 characters up to payload= plus %7B%7D, which makes 40;
  // for abc another 83 stand between the braces, which makes 123.
  EXPECT_EQ(usageReportRequest("abc").body.size(), 123u);
  EXPECT_EQ(usageReportRequest(std::nullopt).body.size(), 40u);
  EXPECT_EQ(usageReportRequest("abc").headers.at(0).second, "123");
}

}  // namespace
}  // namespace parlevo
