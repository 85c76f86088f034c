#include "host/mono_bridge.h"

#include <optional>
#include <string>

#include "platform/module_loader.h"
#include "platform/platform.h"
#include "support/log_line.h"
#include "support/path.h"

namespace parlevo {

namespace {
constexpr const char* kBridgeModule = "VossMonoBridgeMac.bundle";
constexpr const char* kBridgeClass = "VossMonoBridge";
constexpr const char* kPlayerArchitecture = "x86_64";
// The Unity package's bridge; a second copy would be a second queue the game never reads.
constexpr const char* kPackageBridge = "libparlevo_bridge.so";
constexpr const char* kMask = "<redacted>";

// The class in the module, or null; a module without it is let go, so that a
// replacement is found later.
const VossMonoBridgeClass* bridgeClass(ModuleLoader& modules, void* module) {
  if (module == nullptr) return nullptr;
  auto* bridge = static_cast<const VossMonoBridgeClass*>(modules.symbol(module, kBridgeClass));
  if (bridge == nullptr) modules.unload(module);
  return bridge;
}

}  // namespace

const VossMonoBridgeClass* MonoBridge::hostBridge() {
  ModuleLoader& modules = *platform().modules;
  std::optional<std::string> folder = modules.builtInPlugInsPath();
  // A game run inside the editor keeps the bridge in the project's plug-ins folder.
  // "/Unity.app" is the first platform's test, verbatim: games' project layouts rely on it.
  if (!folder || folder->find("/Unity.app") != std::string::npos) {
    folder = modules.currentDirectoryPath() + "/Assets/Plugins/";
  }
  // Unity 6's newer Linux players keep native plug-ins one folder down, after the flat place.
  for (const std::string& place : {*folder, appendPathComponent(*folder, kPlayerArchitecture)}) {
    if (auto* bridge =
            bridgeClass(modules, modules.load(appendPathComponent(place, kBridgeModule)))) {
      return bridge;
    }
  }
  return nullptr;
}

const VossMonoBridgeClass* MonoBridge::packageBridge() {
  ModuleLoader& modules = *platform().modules;
  if (auto* bridge = bridgeClass(modules, modules.loadedModule(kPackageBridge))) return bridge;
  std::optional<std::string> folder = modules.pluginDirectory();
  if (!folder) return nullptr;
  return bridgeClass(modules, modules.load(appendPathComponent(*folder, kPackageBridge)));
}

const VossMonoBridgeClass* MonoBridge::lookUp() {
  if (auto* bridge = hostBridge()) return bridge;
  return packageBridge();
}

void MonoBridge::deliver(const char* receiver, const char* method, const char* param) {
  if (bridge_ == nullptr) bridge_ = lookUp();
  if (bridge_ == nullptr) {
    logLine("UnitySendMessage( %@, %@, %@ )", {logValue(receiver), logValue(method), kMask});
    return;
  }
  if (bridge_->monoSendMessage != nullptr) bridge_->monoSendMessage(receiver, method, param);
}

MonoBridge& monoBridge() {
  static MonoBridge slot;
  return slot;
}

}  // namespace parlevo
