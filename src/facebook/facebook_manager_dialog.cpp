#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "facebook/facebook_browser_dialog.h"
#include "facebook/facebook_dialog_web_view_controller.h"
#include "facebook/facebook_endpoints.h"
#include "facebook/facebook_manager.h"
#include "support/log_line.h"
#include "support/url_decoding.h"
#include "support/url_query.h"
#include "support/utf8.h"
#include "web/browser_flows.h"

namespace parlevo {

namespace {

// Each %XX decoded once, "+" kept; absent when the decoded bytes are not UTF-8.
std::optional<std::string> percentDecodedText(std::string_view text) {
  std::string out = percentDecoded(text);
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// A text as it is; any other JSON value as its compact JSON text.
std::string valueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The game's entries in the object's order with the written ones in place, then the
// written keys the game did not give. In the browser the page goes without the game's
// token: the browser's own session stands for the user.
QueryParameters dialogQuery(const nlohmann::json& params, const std::string& appId,
                            const std::string& redirectUrl, bool withToken) {
  std::string token = valueText(params.at("access_token"));
  // A token whose escapes do not decode to UTF-8 goes out as the game gave it.
  std::string decodedToken = percentDecodedText(token).value_or(token);
  const std::pair<std::string, std::string> written[] = {
      {"display", "iframe"},
      {"app_id", appId},
      {"sdk", "2"},
      {"redirect_uri", redirectUrl},
      {"access_token", decodedToken},
  };
  const auto* writtenEnd = withToken ? std::end(written) : std::end(written) - 1;
  QueryParameters query;
  for (const auto& [key, value] : params.items()) {
    if (!withToken && key == "access_token") continue;
    auto replaced = std::find_if(std::begin(written), writtenEnd,
                                 [&key](const auto& entry) { return entry.first == key; });
    query.emplace_back(key, replaced != writtenEnd ? replaced->second : valueText(value));
  }
  for (const auto* entry = std::begin(written); entry != writtenEnd; ++entry) {
    if (!params.contains(entry->first)) query.push_back(*entry);
  }
  return query;
}

}  // namespace

void FacebookManager::showDialog(const std::optional<std::string>& dialog,
                                 std::optional<nlohmann::json> params,
                                 const std::optional<std::string>& redirectUrl) {
  if (!params || !params->is_object() || !params->contains("access_token")) {
    logLine("no access token included in parameters for show dialog. Aborting.");
    return;
  }
  std::optional<std::string> app = appId();
  if (!app) {
    logLine("showDialog called before init. Aborting.");
    return;
  }
  const std::string base = endpoints::facebookDialogBase() + dialog.value_or("");
  auto pageFor = [base, params = *params, app = *app](bool withToken) {
    return [base, params, app, withToken](const std::string& redirectUri) {
      return generateURL(base, dialogQuery(params, app, redirectUri, withToken));
    };
  };
  auto controller = std::make_shared<FacebookDialogWebViewController>();
  controller->redirectUrl = redirectUrl.value_or("");
  controller->open(650, 550, pageFor(true)(controller->redirectUrl), [&] {
    BrowserFlows::shared().start(
        BrowserFlowKind::FacebookDialog,
        std::make_shared<FacebookBrowserDialog>(pageFor(false), controller->redirectUrl));
  });
}

}  // namespace parlevo
