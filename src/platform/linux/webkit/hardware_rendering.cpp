// Implements the GPU check for the web views: a DRM render node this process may open,
// unless software GL is forced. Does not open a GL context: that alone costs what the
// check is meant to avoid.
#include "platform/linux/webkit/hardware_rendering.h"

#include <strings.h>
#include <unistd.h>

#include <filesystem>

namespace parlevo {

namespace {

// Mesa's own reading of a boolean variable; anything else leaves the default, off.
bool forced(const char* value) {
  if (value == nullptr) return false;
  for (const char* yes : {"1", "true", "y", "yes"}) {
    if (strcasecmp(value, yes) == 0) return true;
  }
  return false;
}

}  // namespace

bool hasHardwareRendering(const std::string& renderNodes, const char* forceSoftware) {
  if (forced(forceSoftware)) return false;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(renderNodes, failed)) {
    const std::string path = entry.path().string();
    if (entry.path().filename().string().starts_with("renderD") &&
        access(path.c_str(), R_OK | W_OK) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace parlevo
