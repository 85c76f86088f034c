/* The plug-in's C interface, as a game host binds it. Strings are NUL-terminated
 * UTF-8; every function is called on the host's main thread, except
 * UnitySendMessage, which any thread may call. Outcomes arrive as host messages
 * through the bridge module during _parlevoPump. */
#ifndef PARLEVO_PARLEVO_H
#define PARLEVO_PARLEVO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PARLEVO_EXPORT __attribute__((visibility("default")))

/* Hands a host message to the bridge module. */
PARLEVO_EXPORT void UnitySendMessage(const char* receiver, const char* method, const char* param);

/* Call once per frame on the main thread: runs window, network and timer callbacks
 * and delivers queued host messages. Never blocks. */
PARLEVO_EXPORT void _parlevoPump(void);

#ifdef __cplusplus
}
#endif

#endif
