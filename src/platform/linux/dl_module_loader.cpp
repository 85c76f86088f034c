// Implements ModuleLoader with dlopen. The executable comes from /proc/self/exe;
// Unity's player keeps its plug-ins in "<Game>_Data/Plugins" beside "<Game>.x86_64".
#include "platform/linux/dl_module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace parlevo {

// Works on the text of the path alone and never checks that the folder exists:
// "/opt/My.Game.x86_64" gives "/opt/My.Game_Data/Plugins".
std::optional<std::string> pluginsPathForExecutable(const std::string& executable) {
  std::filesystem::path path(executable);
  std::string name = path.filename().string();
  if (name == "Unity") return std::nullopt;  // the editor keeps none of its own
  size_t dot = name.rfind('.');
  // A dot in first place is no extension, so ".game" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return (path.parent_path() / (name + "_Data") / "Plugins").string();
}

std::optional<std::string> DlModuleLoader::builtInPlugInsPath() const {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return pluginsPathForExecutable(executable.string());
}

std::string DlModuleLoader::currentDirectoryPath() const {
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  return error ? std::string() : current.string();
}

std::optional<std::string> DlModuleLoader::pluginDirectory() const {
  Dl_info info{};
  // The address of a function compiled into this module makes dladdr name the binary that holds
  // this code, not the host executable.
  if (dladdr(reinterpret_cast<void*>(&pluginsPathForExecutable), &info) == 0 ||
      info.dli_fname == nullptr) {
    return std::nullopt;
  }
  // Resolves symbolic links, so the folder is the real file's; the buffer is malloc'ed and must be
  // freed once copied.
  char* real = realpath(info.dli_fname, nullptr);
  if (real == nullptr) return std::nullopt;
  std::string folder = std::filesystem::path(real).parent_path().string();
  free(real);
  return folder;
}

void* DlModuleLoader::load(const std::string& path) {
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DlModuleLoader::loadedModule(const std::string& fileName) {
  // RTLD_NOLOAD gives null unless the module is already resident; a hit adds a reference, which
  // `unload` must balance.
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

void* DlModuleLoader::symbol(void* module, const char* name) {
  return dlsym(module, name);
}

void DlModuleLoader::unload(void* module) {
  // Drops one reference; the module stays while others remain.
  dlclose(module);
}

}  // namespace parlevo
