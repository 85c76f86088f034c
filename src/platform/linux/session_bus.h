#pragma once

#include <gio/gio.h>

#include <string>

namespace parlevo {

// The session bus as the account store, the share services and the keyring reach it.
namespace session_bus {

// Any thread: the session names a bus (its address or the standard socket), so that
// connecting never makes GLib launch one of its own.
bool configured();

// The rest: main thread.

// A new reference to the session bus, or null with the error set, within about half
// a second. Never launches a bus of its own when the session has none. A bus that
// does not answer in time, here or in a check, counts as unusable for the rest of the
// run: later calls fail at once.
GDBusConnection* connect(GError** error);

// Returns at once once connected: asks the bus about the name without waiting for the
// answer, which a later hasOrCanStart then finds in hand. Once per name.
void askAhead(const char* name);

// Bounded to about a second: the name has an owner now (or when asked ahead), or the
// bus can start one. Asked of the bus once per name: the first answer stands for the
// process, so that no later call of the game waits for the bus again.
bool hasOrCanStart(const char* name);

// The error's text for a person: a remote error's D-Bus name left out.
std::string describe(const GError* error);

}  // namespace session_bus
}  // namespace parlevo
