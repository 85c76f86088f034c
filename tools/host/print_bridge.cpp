// The demo host's bridge module: prints each host message as one line
// "message <receiver> <method> <param>" on standard output, then tells the host.
// It delivers into no script runtime.
#include "print_bridge.h"

#include <cstdio>

#include "shown_text.h"

namespace {

ParlevoPrintListener listener = nullptr;
bool hideSecrets = false;

void monoSendMessage(const char* receiver, const char* method, const char* param) {
  bool hide = hideSecrets && method != nullptr && parlevo::host::carriesCredential(method);
  std::printf("message %s %s %s\n", parlevo::host::shownText(receiver).c_str(),
              parlevo::host::shownText(method).c_str(),
              (hide ? parlevo::host::hiddenText(param) : parlevo::host::shownText(param)).c_str());
  std::fflush(stdout);
  if (listener != nullptr) listener(receiver, method);
}

}  // namespace

extern "C" {

struct BridgeClass {
  void (*monoSendMessage)(const char*, const char*, const char*);
};

__attribute__((visibility("default"))) BridgeClass VossMonoBridge = {&monoSendMessage};

__attribute__((visibility("default"))) void parlevoPrintBridgeListen(ParlevoPrintListener listen,
                                                                     int hide) {
  listener = listen;
  hideSecrets = hide != 0;
}
}
