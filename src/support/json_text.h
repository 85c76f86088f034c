#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace parlevo {

// Compact UTF-8 JSON of a list or a map; the empty text when the tree cannot be
// written. Any thread.
std::string JSONStringFromObject(const std::optional<nlohmann::json>& object);

// Any JSON value, fragments included; absent when the text is not JSON. The input
// never reaches the log. Any thread.
std::optional<nlohmann::json> objectFromJsonString(const std::optional<std::string>& text);

}  // namespace parlevo
