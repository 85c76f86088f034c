#include "api/exported_call.h"

#include <cstdlib>
#include <cstring>

#include "support/utf8.h"

namespace parlevo {

std::optional<std::string> textArgument(const char* utf8) {
  if (utf8 == nullptr) return std::string();
  if (!isValidUtf8(utf8)) return std::nullopt;
  return std::string(utf8);
}

std::optional<std::string> optionalTextArgument(const char* utf8) {
  if (utf8 == nullptr || *utf8 == '\0') return std::nullopt;
  return textArgument(utf8);
}

char* stringResult(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return strdup(text->c_str());
}

}  // namespace parlevo
