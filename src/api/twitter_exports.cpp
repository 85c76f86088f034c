/*
 * Forwards the host's Twitter calls to the shared manager, turning C strings into optional texts
 * inside exportedCall. Posting an image has an extra step: the file must exist before the manager
 * is asked.
 */
#include "api/exported_call.h"
#include "parlevo/parlevo.h"
#include "platform/files.h"
#include "twitter/twitter_manager.h"

using parlevo::exportedCall;
using parlevo::optionalTextArgument;
using parlevo::textArgument;
using parlevo::TwitterManager;

void _twitterLogin(const char* requestToken) {
  exportedCall("_twitterLogin", [&] {
    TwitterManager::sharedManager().loginWithRequestToken(textArgument(requestToken));
  });
}

void _twitterShowWebIntent(const char* text, const char* url) {
  exportedCall("_twitterShowWebIntent", [&] {
    TwitterManager::sharedManager().showTwitterWebIntent(optionalTextArgument(text),
                                                         optionalTextArgument(url));
  });
}

void _twitterPostImage(const char* status, const char* pathToImage, const char* authHeader) {
  exportedCall("_twitterPostImage", [&] {
    std::optional<std::string> path = textArgument(pathToImage);
    // The test for a missing path must come first, because the file check dereferences it.
    if (!path || !parlevo::platform().files->fileExistsAtPath(*path)) {
      parlevo::logLine("pathToImage %@ is not a valid path", {parlevo::logValue(path)});
      return;
    }
    // Dereferencing the path relies on the return above; status and header may still be missing.
    TwitterManager::sharedManager().postStatusUpdate(textArgument(status), *path,
                                                     textArgument(authHeader));
  });
}
