/*
 * Compares whole endpoint addresses with literals, under settings that give the services distinct
 * hosts and ports, so an address built from the wrong setting fails the comparison.
 */
#include "facebook/facebook_endpoints.h"

#include <gtest/gtest.h>

#include "distinct_hosts.h"
#include "fake_platform.h"

namespace parlevo {
namespace {

TEST(FacebookEndpoints, AreBuiltFromTheSettingsAsConfigured) {
  testing::FakePlatform fake;
  fake.environment.values = testing::kDistinctHosts;
  using namespace endpoints;
  EXPECT_EQ(facebookAuthorize("id", "a,b"),
            "https://127.0.0.1:1/oauth/authorize?client_id=id&redirect_uri=http://127.0.0.1:2/"
            "connect/login_success.html&scope=a,b&type=user_agent&display=popup");
  // An absent scope drops the whole "scope" parameter, while an empty client id still leaves
  // "client_id=" in the address.
  EXPECT_EQ(facebookAuthorize("", std::nullopt),
            "https://127.0.0.1:1/oauth/authorize?client_id=&redirect_uri=http://127.0.0.1:2/"
            "connect/login_success.html&type=user_agent&display=popup");
  EXPECT_EQ(facebookUiServer(), "http://127.0.0.1:2/connect/uiserver.php");
  EXPECT_EQ(facebookDialogBase(), "https://127.0.0.1:2/dialog/");
  EXPECT_EQ(facebookUsageReport(), "https://127.0.0.1:2/impression.php");
  EXPECT_EQ(facebookCookieHttp(), "http://127.0.0.3");
  EXPECT_EQ(facebookCookieHttps(), "https://127.0.0.3");
}

}  // namespace
}  // namespace parlevo
