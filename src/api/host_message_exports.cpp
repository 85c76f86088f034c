#include "api/exported_call.h"
#include "host/host_message.h"
#include "parlevo/parlevo.h"

void UnitySendMessage(const char* receiver, const char* method, const char* param) {
  // The one export the host may call from any thread: the message hops to the main one.
  parlevo::MainQueue& queue = *parlevo::platform().mainQueue;
  auto body = [&] {
    parlevo::deliverHostMessage(receiver, method, param);
    return 0;
  };
  parlevo::guardedCall("UnitySendMessage", 0, body, queue, queue.isMainThread());
}
