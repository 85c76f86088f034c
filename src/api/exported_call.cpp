#include "api/exported_call.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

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

void refuseOffMainThread(const char* name) noexcept {
  // Never destroyed: another thread may call in while the process exits.
  static auto* mutex = new std::mutex();
  static auto* logged = new std::set<std::string, std::less<>>();
  try {
    {
      std::lock_guard lock(*mutex);
      if (!logged->emplace(name).second) return;
    }
    logLine("%@ called off the main thread", {name});
  } catch (...) {
    // Out of memory: the call is refused all the same.
  }
}

char* stringResult(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return strdup(text->c_str());
}

}  // namespace parlevo
