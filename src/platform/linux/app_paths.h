#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Where the host application's per-user state lives. Any thread; the environment is
// read through platform().environment on each call.

// The executable's file name without its last extension, unless PARLEVO_APP_NAME
// names a usable folder name.
std::string applicationName();
// $XDG_CONFIG_HOME/<app>, with the standard fallback.
std::string configDirectory();
// $XDG_DATA_HOME/<app>, with the standard fallback.
std::string dataDirectory();
// $XDG_CACHE_HOME/<app>, with the standard fallback.
std::string cacheDirectory();
// The PEM file of trust anchors beside the system's that PARLEVO_EXTRA_CA_FILE names;
// empty for none.
std::string extraTrustFile();

// The rules behind the calls above, on given inputs.
std::string applicationNameFor(const std::string& executablePath,
                               const std::optional<std::string>& appNameSetting);
// `xdgValue` when absolute, else `<home>/<belowHome>`; `home` falls back to the
// password database when unset or not absolute.
std::string baseDirectoryFor(const std::optional<std::string>& xdgValue,
                             const std::optional<std::string>& home, const std::string& belowHome);

}  // namespace parlevo
