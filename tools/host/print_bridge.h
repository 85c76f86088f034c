// What the demo host's bridge module offers besides the bridge class itself.
#pragma once

extern "C" {

// Told of each message after it has been printed; main thread only.
using ParlevoPrintListener = void (*)(const char* receiver, const char* method);

// Main thread only, before the first message. With hideSecrets the parameters of the
// messages that carry credentials are printed as their length only.
void parlevoPrintBridgeListen(ParlevoPrintListener listener, int hideSecrets);
}
