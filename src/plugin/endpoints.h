#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Every address of the two web services, built from the host settings. Any thread.
namespace endpoints {

// The authorize page; without a permission text the scope pair is left out.
std::string facebookAuthorize(const std::string& appId,
                              const std::optional<std::string>& permissions);
std::string facebookLoginSuccess();
std::string facebookUiServer();
std::string facebookDialogBase();  // ends in "/dialog/"
std::string facebookUsageReport();
std::string facebookCookieHttp();
std::string facebookCookieHttps();
std::string twitterAuthorize(const std::string& requestToken);
std::string twitterIntentBase();  // ends in "?"
std::string twitterIntentCompletePrefix();
std::string twitterStatusUpload();

}  // namespace endpoints
}  // namespace parlevo
