// A bridge class that does not answer the send call.
extern "C" {
struct BridgeClass {
  void (*monoSendMessage)(const char*, const char*, const char*);
};
__attribute__((visibility("default"))) BridgeClass VossMonoBridge = {nullptr};
}
