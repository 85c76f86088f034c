#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parlevo {

using PermissionList = std::vector<std::string>;

// The caller's text cut at every ",": no trimming, empty names kept, so "" gives one
// empty name and "a,,b" three names. Absent stays absent. Any thread.
std::optional<PermissionList> permissionList(const std::optional<std::string>& text);

// The names joined with ",": the inverse of permissionList. Any thread.
std::optional<std::string> permissionText(const std::optional<PermissionList>& list);

}  // namespace parlevo
