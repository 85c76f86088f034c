#include "support/json_text.h"

#include <cmath>

#include "support/log_line.h"

namespace parlevo {

namespace {

constexpr const char* kMask = "<redacted>";

bool isValidMember(const nlohmann::json& value);

// Walks the containers themselves: the generic json iterator costs as much as writing.
bool areValidMembers(const nlohmann::json& container) {
  if (container.is_array()) {
    for (const auto& member : container.get_ref<const nlohmann::json::array_t&>()) {
      if (!isValidMember(member)) return false;
    }
  } else {
    for (const auto& [key, member] : container.get_ref<const nlohmann::json::object_t&>()) {
      if (!isValidMember(member)) return false;
    }
  }
  return true;
}

bool isValidMember(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_float:
      return std::isfinite(value.get_ref<const nlohmann::json::number_float_t&>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      return areValidMembers(value);
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

bool isValidJSONObject(const std::optional<nlohmann::json>& object) {
  return object && (object->is_array() || object->is_object()) && isValidMember(*object);
}

// Our own words: the parser's message quotes the input, which may hold a token.
std::string describeParseError(const nlohmann::json::parse_error& error, size_t size) {
  if (size == 0) return "no JSON text (empty input)";
  if (error.byte > size) return "unexpected end of JSON text at byte " + std::to_string(size);
  return "invalid JSON text at byte " + std::to_string(error.byte);
}

}  // namespace

std::string JSONStringFromObject(const std::optional<nlohmann::json>& object) {
  if (!isValidJSONObject(object)) return {};
  try {
    return object->dump();
  } catch (const nlohmann::json::type_error&) {
    logLine("jsonData was null, error: %@", {"a text in the value is not valid UTF-8"});
    return {};
  }
}

std::optional<nlohmann::json> objectFromJsonString(const std::optional<std::string>& text) {
  const std::string& bytes = text ? *text : std::string();
  try {
    return nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& error) {
    logLine("failed to deserialize JSON: %@ with error: %@",
            {kMask, describeParseError(error, bytes.size())});
    return std::nullopt;
  }
}

}  // namespace parlevo
