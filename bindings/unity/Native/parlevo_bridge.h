/* The bridge module a Unity game ships beside the plug-in: the plug-in hands it host
 * messages through VossMonoBridge, and the game's scripts take them out by polling,
 * so no native code ever calls into managed code. Any thread may call these. */
#ifndef PARLEVO_BRIDGE_H
#define PARLEVO_BRIDGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PARLEVO_BRIDGE_EXPORT __attribute__((visibility("default")))

/* The class the plug-in looks up: copies each message into the queue and returns. */
struct ParlevoBridgeClass {
  void (*monoSendMessage)(const char* receiver, const char* method, const char* param);
};
PARLEVO_BRIDGE_EXPORT extern struct ParlevoBridgeClass VossMonoBridge;

/* One taken message: NUL-terminated UTF-8 copies owned by the taker; param is null
 * when the plug-in sent a null parameter. */
typedef struct ParlevoBridgeMessage {
  char* receiver;
  char* method;
  char* param;
} ParlevoBridgeMessage;

/* Moves the oldest waiting message into *message and answers 1, or answers 0 and
 * leaves *message alone when none waits. */
PARLEVO_BRIDGE_EXPORT int32_t parlevoBridgeTake(ParlevoBridgeMessage* message);

/* Frees the texts of a taken message and sets them to null. */
PARLEVO_BRIDGE_EXPORT void parlevoBridgeRelease(ParlevoBridgeMessage* message);

/* The C library's free, for strings the plug-in answers with (the access token). */
PARLEVO_BRIDGE_EXPORT void parlevoBridgeFree(void* text);

#ifdef __cplusplus
}
#endif

#endif
