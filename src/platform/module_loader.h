#pragma once

#include <optional>
#include <string>

namespace parlevo {

// Loadable modules and the places the host keeps them. Main thread.
class ModuleLoader {
 public:
  virtual ~ModuleLoader() = default;

  // The host application's built-in plug-ins folder; absent when it has none.
  virtual std::optional<std::string> builtInPlugInsPath() const = 0;
  virtual std::string currentDirectoryPath() const = 0;

  // The folder of the plug-in's own library file, symbolic links resolved; absent when
  // unknown.
  virtual std::optional<std::string> pluginDirectory() const = 0;

  // A handle, or null when nothing loadable is at the path.
  virtual void* load(const std::string& path) = 0;
  // A handle of a module with this file name that the process has loaded already, or
  // null; never loads one. Unload it like any other.
  virtual void* loadedModule(const std::string& fileName) = 0;
  virtual void* symbol(void* module, const char* name) = 0;
  virtual void unload(void* module) = 0;
};

}  // namespace parlevo
