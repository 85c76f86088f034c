#pragma once

#include <map>
#include <string>

namespace parlevo::testing {

// Every host setting on a loopback address of its own, so that an address shows which
// setting built it.
inline const std::map<std::string, std::string> kDistinctHosts = {
    {"PARLEVO_GRAPH_HOST", "127.0.0.1:1"},
    {"PARLEVO_FACEBOOK_WEB_HOST", "127.0.0.1:2"},
    {"PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.3"},
    {"PARLEVO_TWITTER_API_HOST", "127.0.0.1:4"},
    {"PARLEVO_TWITTER_WEB_HOST", "127.0.0.1:5"}};

}  // namespace parlevo::testing
