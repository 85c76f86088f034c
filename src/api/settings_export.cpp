/*
 * Exports the setter through which the host hands over one named setting.
 */
#include <optional>
#include <string>

#include "api/exported_call.h"
#include "host/setting_from_code.h"
#include "parlevo/parlevo.h"
#include "support/utf8.h"

void _parlevoSetSetting(const char* name, const char* value) {
  parlevo::exportedCall("_parlevoSetSetting", [&] {
    if (name == nullptr || !parlevo::isValidUtf8(name)) {
      parlevo::logLine("_parlevoSetSetting ignored: the name is null or not UTF-8");
      return;
    }
    std::optional<std::string> text;
    // A null value stays an empty optional, which keeps it distinct from an empty string.
    if (value != nullptr) text = value;
    parlevo::setSettingFromCode(name, text);
  });
}
