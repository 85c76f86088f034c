#pragma once

#include <optional>
#include <string>

#include "platform/linux/webkit/webkit_backend.h"

namespace parlevo {

// Why the window module's table cannot be used by this plug-in (another interface
// version or table size than its own, or no table), or nothing when it can.
std::optional<std::string> webKitModuleMismatch(const ParlevoWebKitModule* module);

}  // namespace parlevo
