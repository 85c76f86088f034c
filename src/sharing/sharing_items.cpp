#include "sharing/sharing_items.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

// The characters an address may hold as written, escapes included.
bool isAddressCharacter(char c) {
  static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=%";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kOthers.find(c) != std::string_view::npos;
}

ShareItem shareItemFromText(const std::string& text) {
  if (text.starts_with('/') && platform().files->fileExistsAtPath(text)) {
    return {ShareItem::Kind::file, text};
  }
  // An ill-formed address keeps its place as text.
  if (text.starts_with("http") && std::all_of(text.begin(), text.end(), isAddressCharacter)) {
    return {ShareItem::Kind::webAddress, text};
  }
  return {ShareItem::Kind::text, text};
}

}  // namespace

std::vector<ShareItem> sharingArrayFromItems(const std::optional<nlohmann::json>& items) {
  std::vector<ShareItem> shareItems;
  if (!items || !items->is_array()) return shareItems;
  shareItems.reserve(items->size());
  for (const auto& element : *items) {
    // A member that is not a text keeps its place as its JSON text.
    shareItems.push_back(element.is_string() ? shareItemFromText(element.get<std::string>())
                                             : ShareItem{ShareItem::Kind::text, element.dump()});
  }
  return shareItems;
}

}  // namespace parlevo
