/* A window module of another interface than the plug-in's: its table's version or size
 * is off by VERSION_DELTA or SIZE_DELTA, and it has no functions, so a plug-in that
 * called one would crash. Plain C, as the boundary's header is. */
#include "platform/linux/webkit/webkit_backend.h"

static const ParlevoWebKitModule table = {
    .version = PARLEVO_WEBKIT_VERSION + VERSION_DELTA,
    .size = (int)sizeof(ParlevoWebKitModule) + SIZE_DELTA,
};

__attribute__((visibility("default"))) const ParlevoWebKitModule* parlevoWebKitModule(void) {
  return &table;
}
