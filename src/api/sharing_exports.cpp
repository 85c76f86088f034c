// The five exported functions of the system accounts and share services.
#include <vector>

#include "api/exported_call.h"
#include "parlevo/parlevo.h"
#include "sharing/sharing_items.h"
#include "sharing/sharing_manager.h"
#include "support/json_text.h"

using parlevo::exportedCall;
using parlevo::optionalTextArgument;
using parlevo::SharingManager;
using parlevo::textArgument;

namespace {

// A JSON argument under rule B: read only when there is a text.
std::optional<nlohmann::json> optionalJsonArgument(const char* utf8) {
  // Null text ends here as no JSON at all, so the parser is not called for an argument the host
  // left out.
  auto text = optionalTextArgument(utf8);
  if (!text) return std::nullopt;
  return parlevo::objectFromJsonString(text);
}

// The sharing check and the share itself both read their items here, so one JSON text yields the
// same list for either.
std::vector<parlevo::ShareItem> shareItemsArgument(const char* utf8) {
  return parlevo::sharingArrayFromItems(parlevo::objectFromJsonString(textArgument(utf8)));
}

}  // namespace

void _sharingFetchAccountsWithAccountType(const char* accountType, const char* options) {
  exportedCall("_sharingFetchAccountsWithAccountType", [&] {
    auto read = optionalJsonArgument(options);
    // The manager can be null, in which case the call ends silently; the options have been parsed
    // by then.
    SharingManager* manager = SharingManager::sharedManager();
    if (manager == nullptr) return;
    // A missing account type is passed on as an empty string.
    manager->fetchAccountsWithAccountType(textArgument(accountType).value_or(""), read);
  });
}

void _sharingPerformRequestWithAccount(const char* accountType, const char* username,
                                       const char* url, int32_t requestMethod,
                                       const char* parameters) {
  exportedCall("_sharingPerformRequestWithAccount", [&] {
    auto read = optionalJsonArgument(parameters);
    SharingManager* manager = SharingManager::sharedManager();
    if (manager == nullptr) return;
    // Here missing texts stay empty optionals, so the manager can tell them from empty strings,
    // unlike the account type in the fetch above.
    manager->performRequestWithAccountType(textArgument(accountType), textArgument(username),
                                           textArgument(url), requestMethod, read);
  });
}

// Both list types are opaque to the host: the argument points to a JSON value and the result to a
// vector of share items. The vector is allocated with new and not kept here, so the caller owns
// it.
ParlevoShareItemList* _sharingSharingArrayFromItems(const ParlevoItemList* items) {
  return exportedCall<ParlevoShareItemList*>("_sharingSharingArrayFromItems", nullptr, [&] {
    const auto* list = reinterpret_cast<const nlohmann::json*>(items);
    // A null list becomes an empty optional instead of being dereferenced; otherwise the JSON is
    // copied and the caller's list stays unchanged.
    auto* shareItems = new std::vector<parlevo::ShareItem>(
        parlevo::sharingArrayFromItems(list ? std::optional(*list) : std::nullopt));
    return reinterpret_cast<ParlevoShareItemList*>(shareItems);
  });
}

int32_t _sharingCanShareItems(const char* items, const char* serviceName) {
  return exportedCall<int32_t>("_sharingCanShareItems", 0, [&] {
    auto shareItems = shareItemsArgument(items);
    // The answer crosses the C boundary as 1 or 0, not as a bool.
    return SharingManager::canShareItems(shareItems, textArgument(serviceName)) ? 1 : 0;
  });
}

void _sharingShareItems(const char* items, const char* serviceName) {
  exportedCall("_sharingShareItems", [&] {
    auto shareItems = shareItemsArgument(items);
    SharingManager::shareItems(shareItems, textArgument(serviceName));
  });
}
