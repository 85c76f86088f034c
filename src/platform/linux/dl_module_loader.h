#pragma once

#include "platform/module_loader.h"

namespace parlevo {

// The player layout's plug-ins folder next to the executable, modules by dlopen, the
// plug-in's own folder by dladdr.
class DlModuleLoader final : public ModuleLoader {
 public:
  std::optional<std::string> builtInPlugInsPath() const override;
  std::string currentDirectoryPath() const override;
  std::optional<std::string> pluginDirectory() const override;
  void* load(const std::string& path) override;
  void* loadedModule(const std::string& fileName) override;
  void* symbol(void* module, const char* name) override;
  void unload(void* module) override;
};

// "<folder>/<name without its last extension>_Data/Plugins"; absent for the editor.
std::optional<std::string> pluginsPathForExecutable(const std::string& executable);

}  // namespace parlevo
