#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/share_services.h"

namespace parlevo {

// One share item per element of the game's list, in order: an existing absolute path
// becomes a file, a text beginning with "http" that is a well-formed address becomes a
// web address, anything else stays text. No list, or a value that is not a list, gives
// none. Any thread.
std::vector<ShareItem> sharingArrayFromItems(const std::optional<nlohmann::json>& items);

}  // namespace parlevo
