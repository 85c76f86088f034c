/*
 * Checks where the loader looks for plugins and how it loads, finds and releases shared modules.
 * The path rule is tested as a plain function on example executables, the rest against this
 * running process and a real bridge module named by PARLEVO_PACKAGE_BRIDGE.
 */
#include "platform/linux/dl_module_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace parlevo {
namespace {

TEST(PluginsPath, FollowsThePlayerLayout) {
  struct Case {
    std::string executable;
    std::optional<std::string> plugins;
  };
  // Only the last extension is cut, so a.b.c gives a.b_Data, and a leading dot does not start one.
  // An executable named exactly Unity has no such folder, while Unity.x86_64 is treated as a
  // player.
  const Case cases[] = {
      {"/games/Game.x86_64", "/games/Game_Data/Plugins"},
      {"/games/My Game.x86_64", "/games/My Game_Data/Plugins"},
      {"/x/parlevo-host", "/x/parlevo-host_Data/Plugins"},
      {"/x/a.b.c", "/x/a.b_Data/Plugins"},
      {"/x/.hidden", "/x/.hidden_Data/Plugins"},
      {"/opt/Unity/Editor/Unity", std::nullopt},
      {"/opt/Unity/Editor/Unity.x86_64", "/opt/Unity/Editor/Unity_Data/Plugins"},
  };
  for (const auto& c : cases) EXPECT_EQ(pluginsPathForExecutable(c.executable), c.plugins);
}

TEST(DlModuleLoader, UsesThisProcessesExecutableAndDirectory) {
  DlModuleLoader loader;
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(loader.builtInPlugInsPath(),
            (self.parent_path() / (self.filename().string() + "_Data") / "Plugins").string());
  EXPECT_EQ(loader.currentDirectoryPath(), std::filesystem::current_path().string());
  EXPECT_EQ(loader.load("/nonexistent/VossMonoBridgeMac.bundle"), nullptr);
}

// Linked into this executable, the loader's own file is the executable.
TEST(DlModuleLoader, PluginDirectoryIsTheRealFolderOfItsOwnFile) {
  DlModuleLoader loader;
  EXPECT_EQ(loader.pluginDirectory(),
            std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

// By file name and only when loaded: the package's bridge is never loaded twice.
TEST(DlModuleLoader, LoadedModuleNeverLoads) {
  DlModuleLoader loader;
  const std::string name = std::filesystem::path(PARLEVO_PACKAGE_BRIDGE).filename().string();
  // This must come before load(): it shows that asking by name does not itself bring the module
  // in.
  EXPECT_EQ(loader.loadedModule(name), nullptr);
  void* module = loader.load(PARLEVO_PACKAGE_BRIDGE);
  ASSERT_NE(module, nullptr);
  void* again = loader.loadedModule(name);
  EXPECT_EQ(again, module);
  // The lookup's handle is released as well as the loaded one, once each.
  loader.unload(again);
  loader.unload(module);
}

}  // namespace
}  // namespace parlevo
