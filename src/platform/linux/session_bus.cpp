// The session bus connection and name checks shared by the account store and the
// share services. Holds no state of its own: GLib keeps the one shared connection.
#include "platform/linux/session_bus.h"

#include <sys/stat.h>

namespace parlevo::session_bus {

namespace {

constexpr int kCheckTimeoutMs = 500;  // per call; a check makes at most two

// Without an address or the standard socket, GLib would try to launch a bus of its own.
bool configured() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && address[0] != '\0') return true;
  const char* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return false;
  struct stat info;
  const std::string socket = std::string(runtime) + "/bus";
  return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

GVariant* callBus(GDBusConnection* bus, const char* method, GVariant* arguments,
                  const GVariantType* reply) {
  return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, arguments, reply,
                                     G_DBUS_CALL_FLAGS_NONE, kCheckTimeoutMs, nullptr, nullptr);
}

}  // namespace

GDBusConnection* connect(GError** error) {
  if (!configured()) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no session bus");
    return nullptr;
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
  // The shared connection would otherwise end the game when the bus goes away.
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

bool hasOrCanStart(const char* name) {
  g_autoptr(GDBusConnection) bus = connect(nullptr);
  if (bus == nullptr) return false;
  bool found = false;
  g_autoptr(GVariant) owned =
      callBus(bus, "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"));
  if (owned != nullptr) {
    gboolean hasOwner = FALSE;
    g_variant_get(owned, "(b)", &hasOwner);
    found = hasOwner;
  }
  if (!found) {
    g_autoptr(GVariant) names =
        callBus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (names != nullptr) {
      g_autoptr(GVariantIter) iter = nullptr;
      g_variant_get(names, "(as)", &iter);
      const char* activatable = nullptr;
      while (!found && g_variant_iter_next(iter, "&s", &activatable)) {
        found = g_strcmp0(activatable, name) == 0;
      }
    }
  }
  return found;
}

std::string describe(const GError* error) {
  if (error == nullptr) return "unknown error";
  if (!g_dbus_error_is_remote_error(error)) return error->message;
  g_autoptr(GError) copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  return copy->message;
}

}  // namespace parlevo::session_bus
