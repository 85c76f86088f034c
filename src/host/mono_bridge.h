#pragma once

namespace parlevo {

// The bridge module's exported class, as the host's script runtime provides it.
struct VossMonoBridgeClass {
  void (*monoSendMessage)(const char* receiver, const char* method, const char* param);
};

// The slot for the bridge class: looked up at each delivery until found, then kept
// for good. The host's own places are its plug-ins folder, then that folder's x86_64/;
// after them it takes the Unity package's bridge, first one already loaded, then the
// one beside the plug-in. Main thread only.
class MonoBridge {
 public:
  // Delivers, or drops: with one log line while no bridge is found.
  void deliver(const char* receiver, const char* method, const char* param);

 private:
  const VossMonoBridgeClass* lookUp();
  const VossMonoBridgeClass* hostBridge();
  const VossMonoBridgeClass* packageBridge();
  const VossMonoBridgeClass* bridge_ = nullptr;
};

// The process-wide slot.
MonoBridge& monoBridge();

}  // namespace parlevo
