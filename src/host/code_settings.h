#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace parlevo {

// The settings a game made from code, kept for the installed platform (a later one
// starts with none). Any thread.

// No value removes the setting made in code. The caller has checked the value.
void setCodeSetting(const std::string& name, const std::optional<std::string>& value);

// Changes with every setting made or removed, so that values read from the settings
// are read afresh.
unsigned codeSettingsChanges();

// The environment's value where set and not empty, so that a player or a tester can
// override the game's choice; else the value made in code; else none.
std::optional<std::string> settingValue(const Environment& environment, const std::string& name);

}  // namespace parlevo
