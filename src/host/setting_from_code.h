#pragma once

#include <optional>
#include <string>

namespace parlevo {

// A setting the game makes from code (host/code_settings.h): one of the agent settings
// or host settings by its environment name, or none to remove it. An unknown name or a
// value the setting does not allow logs one line and changes nothing; no value is ever
// logged. Any thread.
void setSettingFromCode(const std::string& name, const std::optional<std::string>& value);

}  // namespace parlevo
