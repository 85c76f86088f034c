/*
 * Lets the host run the Linux platform's main queue.
 */
#include "parlevo/parlevo.h"
#include "platform/linux/linux_platform.h"

void _parlevoPump(void) {
  parlevo::linuxPlatform().mainQueue.pump();
}
