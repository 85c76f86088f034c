#include "support/json_text.h"

#include <array>
#include <cmath>
#include <string_view>

#include "support/log_line.h"

namespace parlevo {

namespace {

constexpr const char* kMask = "<redacted>";

bool isValidMember(const nlohmann::json& value, int depth);

// Most of a tree: tested inline, which halves the walk.
bool isAlwaysValidLeaf(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  const Type type = value.type();
  return type == Type::string || type == Type::number_integer || type == Type::number_unsigned ||
         type == Type::boolean || type == Type::null;
}

// Walks the containers themselves: the generic json iterator is slower.
bool areValidMembers(const nlohmann::json& container, int depth) {
  if (depth > kJsonMaxNesting) return false;
  if (container.is_array()) {
    for (const auto& member : container.get_ref<const nlohmann::json::array_t&>()) {
      if (!isAlwaysValidLeaf(member) && !isValidMember(member, depth)) return false;
    }
  } else {
    for (const auto& [key, member] : container.get_ref<const nlohmann::json::object_t&>()) {
      if (!isAlwaysValidLeaf(member) && !isValidMember(member, depth)) return false;
    }
  }
  return true;
}

// depth: how many lists and maps hold the value.
bool isValidMember(const nlohmann::json& value, int depth) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_float:
      return std::isfinite(value.get_ref<const nlohmann::json::number_float_t&>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      return areValidMembers(value, depth + 1);
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

bool isValidJSONObject(const std::optional<nlohmann::json>& object) {
  return object && (object->is_array() || object->is_object()) && isValidMember(*object, 0);
}

// Refused before parsing, for the parser itself would build the tree. Brackets inside
// strings do not count.
bool nestsTooDeeply(const std::string& bytes) {
  // Only these bytes matter; a table lets the scan skip the rest quickly.
  static constexpr auto kMarks = [] {
    std::array<bool, 256> marks{};
    for (unsigned char c : std::string_view("\"\\[]{}")) marks[c] = true;
    return marks;
  }();
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!kMarks[c]) continue;
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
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
  if (nestsTooDeeply(bytes)) {
    logLine("failed to deserialize JSON: %@ with error: %@",
            {kMask, "lists and maps nested too deeply in JSON text"});
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(bytes);
  } catch (const nlohmann::json::parse_error& error) {
    logLine("failed to deserialize JSON: %@ with error: %@",
            {kMask, describeParseError(error, bytes.size())});
    return std::nullopt;
  } catch (const nlohmann::json::out_of_range&) {
    // A number beyond a double, such as 1e400.
    logLine("failed to deserialize JSON: %@ with error: %@",
            {kMask, "number out of range in JSON text"});
    return std::nullopt;
  }
}

}  // namespace parlevo
