#include "twitter/twitter_endpoints.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace parlevo {
namespace {

TEST(TwitterEndpoints, AreBuiltFromTheSettingsAsConfigured) {
  testing::FakePlatform fake;
  fake.environment.values = {{"PARLEVO_GRAPH_HOST", "127.0.0.1:1"},
                             {"PARLEVO_FACEBOOK_WEB_HOST", "127.0.0.1:2"},
                             {"PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.3"},
                             {"PARLEVO_TWITTER_API_HOST", "127.0.0.1:4"},
                             {"PARLEVO_TWITTER_WEB_HOST", "127.0.0.1:5"}};
  using namespace endpoints;
  EXPECT_EQ(twitterAuthorize("t&k=v"), "https://127.0.0.1:4/oauth/authorize?oauth_token=t&k=v");
  EXPECT_EQ(twitterIntentBase(), "https://127.0.0.1:5/intent/tweet?");
  EXPECT_EQ(twitterIntentCompletePrefix(), "https://127.0.0.1:5/intent/tweet/complete");
  EXPECT_EQ(twitterStatusUpload(), "https://127.0.0.1:4/1.1/statuses/update_with_media.json");
}

}  // namespace
}  // namespace parlevo
