// Implements the plug-in's check of the window module's table. Nothing past the
// version and size is read before both match.
#include "platform/linux/webkit_module_check.h"

namespace parlevo {

std::optional<std::string> webKitModuleMismatch(const ParlevoWebKitModule* module) {
  if (module == nullptr) return "the window module gave no interface table";
  if (module->version != PARLEVO_WEBKIT_VERSION) {
    return "the window module has interface version " + std::to_string(module->version) +
           ", this plug-in needs version " + std::to_string(PARLEVO_WEBKIT_VERSION);
  }
  if (module->size != static_cast<int>(sizeof(ParlevoWebKitModule))) {
    return "the window module's interface table has " + std::to_string(module->size) +
           " bytes, this plug-in needs " + std::to_string(sizeof(ParlevoWebKitModule));
  }
  return std::nullopt;
}

}  // namespace parlevo
