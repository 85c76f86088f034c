#pragma once

#include <dlfcn.h>

#include <vector>

#include "platform/module_loader.h"

namespace parlevo::testing {

// Real dlopen at places the test chooses; records every path it was asked for.
class FakeModuleLoader final : public ModuleLoader {
 public:
  std::optional<std::string> builtInPlugInsPath() const override { return pluginsPath; }
  std::string currentDirectoryPath() const override { return currentDirectory; }
  void* load(const std::string& path) override {
    loads.push_back(path);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void* symbol(void* module, const char* name) override { return dlsym(module, name); }
  void unload(void* module) override {
    ++unloads;
    dlclose(module);
  }

  std::optional<std::string> pluginsPath;
  std::string currentDirectory = "/nonexistent";
  std::vector<std::string> loads;
  int unloads = 0;
};

}  // namespace parlevo::testing
