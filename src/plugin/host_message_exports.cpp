/*
 * Passes a host message to parlevo::UnitySendMessage inside exportedCall, with its three pointers
 * unconverted.
 */
#include "parlevo/parlevo.h"
#include "plugin/exported_call.h"
#include "plugin/unity_send_message.h"

void UnitySendMessage(const char* receiver, const char* method, const char* param) {
  parlevo::exportedCall("UnitySendMessage",
                        [&] { parlevo::UnitySendMessage(receiver, method, param); });
}
