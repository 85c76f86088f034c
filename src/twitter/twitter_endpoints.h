#pragma once

#include <string>

namespace parlevo {

// Every Twitter address, built from the host settings. Any thread.
namespace endpoints {

std::string twitterAuthorize(const std::string& requestToken);
std::string twitterIntentBase();  // ends in "?"
std::string twitterIntentCompletePrefix();
std::string twitterStatusUpload();

}  // namespace endpoints
}  // namespace parlevo
