#pragma once

#include <dlfcn.h>

#include <map>
#include <vector>

#include "platform/module_loader.h"

namespace parlevo::testing {

// Real dlopen at places the test chooses; records every path and loaded module it was
// asked for.
class FakeModuleLoader final : public ModuleLoader {
 public:
  std::optional<std::string> builtInPlugInsPath() const override { return pluginsPath; }
  std::string currentDirectoryPath() const override { return currentDirectory; }
  std::optional<std::string> pluginDirectory() const override { return pluginFolder; }
  void* load(const std::string& path) override {
    loads.push_back(path);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void* loadedModule(const std::string& fileName) override {
    loadedAsked.push_back(fileName);
    auto found = loaded.find(fileName);
    return found == loaded.end() ? nullptr : dlopen(found->second.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void* symbol(void* module, const char* name) override { return dlsym(module, name); }
  void unload(void* module) override {
    ++unloads;
    dlclose(module);
  }

  std::optional<std::string> pluginsPath;
  std::string currentDirectory = "/nonexistent";
  std::optional<std::string> pluginFolder;
  // File name to the path of the module that stands for the one loaded already.
  std::map<std::string, std::string> loaded;
  std::vector<std::string> loads;
  std::vector<std::string> loadedAsked;
  int unloads = 0;
};

}  // namespace parlevo::testing
