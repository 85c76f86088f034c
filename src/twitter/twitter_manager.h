#pragma once

#include <optional>
#include <string>

namespace parlevo {

// The front end of the Twitter calls. Each call opens its own window or connection
// and keeps nothing: windows stay open until their flow has reported, and every upload
// gathers its own response. Made on first use, never destroyed. Main thread only;
// outcomes arrive later as host messages to "TwitterMac".
class TwitterManager {
 public:
  static TwitterManager& sharedManager();

  // Opens the authorize page for the request token, placed in the address unescaped
  // (absent reads as empty).
  void loginWithRequestToken(const std::optional<std::string>& requestToken);

  // Opens the tweet intent page, prefilled with whichever of the two is present.
  void showTwitterWebIntent(const std::optional<std::string>& text,
                            const std::optional<std::string>& url);

  // Posts the status with the image file attached, signed by the caller's
  // "Authorization" value; absent texts read as empty. Returns at once whatever the
  // image's size: the file is read on the exchange's thread. An upload that cannot
  // start (not a readable regular file, a header the client refuses, no thread)
  // reports "postImageFailed" with why.
  void postStatusUpdate(const std::optional<std::string>& status, const std::string& pathToImage,
                        const std::optional<std::string>& authHeader);

 private:
  TwitterManager() = default;
};

}  // namespace parlevo
