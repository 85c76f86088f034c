#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace parlevo {

// The most lists and maps one JSON value may nest: trees are copied, compared and
// written recursively.
inline constexpr int kJsonMaxNesting = 512;

// Compact UTF-8 JSON of a list or a map; the empty text when the tree cannot be
// written, nesting too deeply included. Any thread.
std::string JSONStringFromObject(const std::optional<nlohmann::json>& object);

// Any JSON value, fragments included; absent when the text is not JSON or nests too
// deeply. The input never reaches the log. Any thread.
std::optional<nlohmann::json> objectFromJsonString(const std::optional<std::string>& text);

}  // namespace parlevo
