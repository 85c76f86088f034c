/*
 * Passes Facebook calls from the C interface to the shared FacebookManager, each inside
 * exportedCall, so off the main thread the body is skipped, and on it exceptions stay inside and
 * the main queue is held until the body returns.
 */
#include "api/exported_call.h"
#include "facebook/facebook_manager.h"
#include "facebook/permission_text.h"
#include "parlevo/parlevo.h"
#include "sharing/sharing_manager.h"
#include "support/json_text.h"

using parlevo::FacebookManager;
using parlevo::SharingManager;

void _facebookInit(const char* appId) {
  parlevo::exportedCall("_facebookInit", [&] {
    // The game's one init call: the first sharing calls, held to a far shorter time,
    // then find their answers in hand.
    SharingManager::prepare();
    // A null appId arrives as empty text, but bytes that are not UTF-8 arrive as nullopt.
    FacebookManager::sharedManager().setAppId(parlevo::textArgument(appId));
  });
}

void _facebookLogin(const char* permissions, int32_t forceRelogin) {
  parlevo::exportedCall("_facebookLogin", [&] {
    // A forceRelogin of 256 masks to 0 and counts as false; 257 masks to 1 and counts as true.
    FacebookManager::sharedManager().loginWithPermissions(
        parlevo::permissionList(parlevo::textArgument(permissions)),
        parlevo::booleanArgument(forceRelogin));
  });
}

char* _facebookGetAccessToken(void) {
  // Null means no token, a refused thread or an exception in the body.
  return parlevo::exportedCall<char*>("_facebookGetAccessToken", nullptr, [] {
    return parlevo::stringResult(FacebookManager::sharedManager().getAccessToken());
  });
}

void _facebookShowDialog(const char* dialog, const char* redirectUrl, const char* params) {
  parlevo::exportedCall("_facebookShowDialog", [&] {
    std::optional<nlohmann::json> parameters =
        parlevo::objectFromJsonString(parlevo::textArgument(params));
    parlevo::FacebookManager::sharedManager().showDialog(
        parlevo::textArgument(dialog), std::move(parameters), parlevo::textArgument(redirectUrl));
  });
}
