/*
 * Checks that the Twitter addresses are built from the configured hosts.
 */
#include "twitter/twitter_endpoints.h"

#include <gtest/gtest.h>

#include "distinct_hosts.h"
#include "fake_platform.h"

namespace parlevo {
namespace {

TEST(TwitterEndpoints, AreBuiltFromTheSettingsAsConfigured) {
  testing::FakePlatform fake;
  // Ports 4 and 5 tell the hosts apart, so an address built from the wrong setting fails.
  fake.environment.values = testing::kDistinctHosts;
  using namespace endpoints;
  // The token is appended unescaped, its & and = included.
  EXPECT_EQ(twitterAuthorize("t&k=v"), "https://127.0.0.1:4/oauth/authorize?oauth_token=t&k=v");
  EXPECT_EQ(twitterIntentBase(), "https://127.0.0.1:5/intent/tweet?");
  EXPECT_EQ(twitterIntentCompletePrefix(), "https://127.0.0.1:5/intent/tweet/complete");
  EXPECT_EQ(twitterStatusUpload(), "https://127.0.0.1:4/1.1/statuses/update_with_media.json");
}

}  // namespace
}  // namespace parlevo
