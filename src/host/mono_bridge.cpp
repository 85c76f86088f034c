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
constexpr const char* kMask = "<redacted>";
}  // namespace

const VossMonoBridgeClass* MonoBridge::lookUp() {
  ModuleLoader& modules = *platform().modules;
  std::optional<std::string> folder = modules.builtInPlugInsPath();
  // A game run inside the editor keeps the bridge in the project's plug-ins folder.
  if (!folder || folder->find("/Unity.app") != std::string::npos) {
    folder = modules.currentDirectoryPath() + "/Assets/Plugins/";
  }
  void* module = modules.load(appendPathComponent(*folder, kBridgeModule));
  if (module == nullptr) return nullptr;
  auto* bridge = static_cast<const VossMonoBridgeClass*>(modules.symbol(module, kBridgeClass));
  // Let go of a module without the class, so that a replacement is found later.
  if (bridge == nullptr) modules.unload(module);
  return bridge;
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
