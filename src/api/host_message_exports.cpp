#include "api/exported_call.h"
#include "host/host_message.h"
#include "parlevo/parlevo.h"

void UnitySendMessage(const char* receiver, const char* method, const char* param) {
  parlevo::exportedCall("UnitySendMessage",
                        [&] { parlevo::deliverHostMessage(receiver, method, param); });
}
