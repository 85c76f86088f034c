/*
 * Turns comma-separated permission names into a list and back, with an absent input giving an
 * absent result in both directions.
 */
#include "facebook/permission_text.h"

namespace parlevo {

std::optional<PermissionList> permissionList(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  PermissionList names;
  size_t start = 0;
  for (size_t comma = text->find(','); comma != std::string::npos; comma = text->find(',', start)) {
    names.push_back(text->substr(start, comma - start));
    start = comma + 1;
  }
  // Pushed even when nothing follows the last comma: "a," gives "a" and "", which permissionText
  // joins to "a," again.
  names.push_back(text->substr(start));
  return names;
}

std::optional<std::string> permissionText(const std::optional<PermissionList>& list) {
  if (!list) return std::nullopt;
  std::string text;
  for (size_t i = 0; i < list->size(); ++i) {
    if (i != 0) text += ',';
    text += (*list)[i];
  }
  return text;
}

}  // namespace parlevo
