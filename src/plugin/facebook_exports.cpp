/*
 * Lets a C caller set the app id, start a login and read the access token. The argument
 * conversions run inside the lambda given to exportedCall, together with the call on the shared
 * FacebookManager, and the token returns through stringResult as a char*.
 */
#include "facebook/permission_text.h"
#include "parlevo/parlevo.h"
#include "plugin/exported_call.h"
#include "plugin/facebook_manager.h"

using parlevo::FacebookManager;

void _facebookInit(const char* appId) {
  parlevo::exportedCall("_facebookInit", [&] {
    FacebookManager::sharedManager().setAppId(parlevo::textArgument(appId));
  });
}

void _facebookLogin(const char* permissions, int32_t forceRelogin) {
  parlevo::exportedCall("_facebookLogin", [&] {
    FacebookManager::sharedManager().loginWithPermissions(
        parlevo::permissionList(parlevo::textArgument(permissions)),
        parlevo::booleanArgument(forceRelogin));
  });
}

char* _facebookGetAccessToken(void) {
  return parlevo::exportedCall<char*>("_facebookGetAccessToken", nullptr, [] {
    return parlevo::stringResult(FacebookManager::sharedManager().getAccessToken());
  });
}
