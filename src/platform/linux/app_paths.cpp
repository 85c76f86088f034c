// Implements the XDG base folders and the application name rule. Folders are only
// named here, never created.
#include "platform/linux/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/environment.h"
#include "platform/platform.h"
#include "support/path.h"

namespace parlevo {

namespace {

// Used when the executable's own name gives nothing usable.
constexpr const char* kFallbackName = "parlevo";

// The name becomes one folder below a base directory, so a slash, "." or ".." is refused: each
// would lead to another level.
bool isUsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Unset, empty and relative values all count as absent, so none is resolved against the working
// directory.
bool isAbsolute(const std::optional<std::string>& path) {
  return path && !path->empty() && path->front() == '/';
}

std::optional<std::string> environmentValue(const char* name) {
  Environment* environment = platform().environment;
  // Without an environment every variable reads as unset and callers take their defaults.
  if (environment == nullptr) return std::nullopt;
  return environment->get(name);
}

std::string passwordDatabaseHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no limit to report; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is no error: the call returns 0 and leaves `found` null, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return "/";
  }
  // Copied into the string before `buffer`, which holds the characters, goes away.
  return found->pw_dir;
}

std::string executablePath() {
  std::error_code failed;
  // The error_code overload does not throw; a failure ends as an empty path, and so as
  // kFallbackName.
  auto path = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : path.string();
}

}  // namespace

std::string applicationNameFor(const std::string& executablePath,
                               const std::optional<std::string>& appNameSetting) {
  if (appNameSetting && isUsableName(*appNameSetting)) return *appNameSetting;
  // "/opt/Game.x86_64" gives "Game", "my.game.bin" gives "my.game".
  std::string stem = std::filesystem::path(executablePath).stem().string();
  return isUsableName(stem) ? stem : kFallbackName;
}

std::string baseDirectoryFor(const std::optional<std::string>& xdgValue,
                             const std::optional<std::string>& home, const std::string& belowHome) {
  // Taken whole, without `belowHome`: "/data/cfg" stays "/data/cfg", while a home of "/home/u"
  // leads to "/home/u/.config".
  if (isAbsolute(xdgValue)) return *xdgValue;
  std::string base = isAbsolute(home) ? *home : passwordDatabaseHome();
  return appendPathComponent(base, belowHome);
}

std::string applicationName() {
  return applicationNameFor(executablePath(), environmentValue("PARLEVO_APP_NAME"));
}

std::string configDirectory() {
  return appendPathComponent(
      baseDirectoryFor(environmentValue("XDG_CONFIG_HOME"), environmentValue("HOME"), ".config"),
      applicationName());
}

std::string dataDirectory() {
  return appendPathComponent(
      baseDirectoryFor(environmentValue("XDG_DATA_HOME"), environmentValue("HOME"), ".local/share"),
      applicationName());
}

std::string cacheDirectory() {
  return appendPathComponent(
      baseDirectoryFor(environmentValue("XDG_CACHE_HOME"), environmentValue("HOME"), ".cache"),
      applicationName());
}

std::string extraTrustFile() {
  // Unset and empty come out alike; the path is not checked here.
  return environmentValue("PARLEVO_EXTRA_CA_FILE").value_or("");
}

}  // namespace parlevo
