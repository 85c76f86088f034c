// A stand-in for the host's bridge module: counts the messages it is handed, by
// receiver and method, so that the benchmark can check what each call delivered.
#include <map>
#include <string>

namespace {

std::map<std::string, int>& counts() {
  static std::map<std::string, int> byName;
  return byName;
}

void monoSendMessage(const char* receiver, const char* method, const char*) {
  ++counts()[std::string(receiver ? receiver : "") + "." + (method ? method : "")];
}

}  // namespace

extern "C" {

struct BridgeClass {
  void (*monoSendMessage)(const char*, const char*, const char*);
};
__attribute__((visibility("default"))) BridgeClass VossMonoBridge = {&monoSendMessage};

// "<receiver>.<method>": how many such messages arrived so far. Main thread.
__attribute__((visibility("default"))) int parlevoBenchMessageCount(const char* name) {
  auto found = counts().find(name);
  return found == counts().end() ? 0 : found->second;
}
}
