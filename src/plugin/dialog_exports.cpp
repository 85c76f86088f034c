/*
 * Carries a dialog request across the C boundary: inside exportedCall, the parameter text is
 * parsed into optional JSON first, then moved with the other texts into the shared
 * FacebookManager.
 */
#include "parlevo/parlevo.h"
#include "plugin/exported_call.h"
#include "plugin/facebook_manager.h"
#include "support/json_text.h"

void _facebookShowDialog(const char* dialog, const char* redirectUrl, const char* params) {
  parlevo::exportedCall("_facebookShowDialog", [&] {
    std::optional<nlohmann::json> parameters =
        parlevo::objectFromJsonString(parlevo::textArgument(params));
    parlevo::FacebookManager::sharedManager().showDialog(
        parlevo::textArgument(dialog), std::move(parameters), parlevo::textArgument(redirectUrl));
  });
}
