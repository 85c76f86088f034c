// The session bus connection and name checks shared by the account store and the
// share services. GLib keeps the one shared connection; the state here is whether the
// bus has failed to answer in time, and what it answered of each name, both remembered
// for the run.
#include "platform/linux/session_bus.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/bounded_wait.h"
#include "platform/linux/glib_ptr.h"

namespace parlevo::session_bus {

namespace {

constexpr std::chrono::milliseconds kCheckTimeout{500};  // for both calls of a check
// A bus that takes the connection but never answers (a stopped daemon) would
// otherwise hold the game forever.
constexpr std::chrono::milliseconds kConnectTimeout{500};

// Main thread. Once a connection or a check has run out of time, every later use
// fails at once.
bool unusable = false;

// One connection attempt; the callback frees it when the wait gave up first.
struct PendingConnection {
  GDBusConnection* bus = nullptr;
  GError* error = nullptr;
  bool done = false;
  bool abandoned = false;
};

void onConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingConnection*>(data);
  pending->bus = g_bus_get_finish(result, &pending->error);
  pending->done = true;
  if (!pending->abandoned) return;
  g_clear_object(&pending->bus);
  g_clear_error(&pending->error);
  delete pending;
}

// The shared connection within the deadline, waiting on a private context.
GDBusConnection* connectWithin(std::chrono::milliseconds timeout, GError** error) {
  auto* pending = new PendingConnection;
  {
    BoundedWait wait(timeout);
    g_bus_get(G_BUS_TYPE_SESSION, wait.cancellable(), onConnected, pending);
    wait.until([pending] { return pending->done; });
  }
  if (!pending->done) {
    // The attempt may never end: its callback lets go of it if it ever does.
    pending->abandoned = true;
    unusable = true;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT,
                        "The session bus did not answer in time");
    return nullptr;
  }
  GDBusConnection* bus = pending->bus;
  if (pending->error != nullptr) g_propagate_error(error, pending->error);
  delete pending;
  return bus;
}

}  // namespace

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

GDBusConnection* connect(GError** error) {
  if (unusable) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT,
                        "The session bus did not answer in time");
    return nullptr;
  }
  if (!configured()) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no session bus");
    return nullptr;
  }
  GDBusConnection* bus = connectWithin(kConnectTimeout, error);
  // The shared connection would otherwise end the game when the bus goes away.
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

namespace {

// One question to the bus. Its answer waits on the checks' context until a check needs
// it; GDBus ends the question at its time-out, with an error, if the bus has not answered.
struct Question {
  GVariant* reply = nullptr;
  bool answered = false;
  bool cutOff = false;  // by the time-out
};

void onAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  auto* question = static_cast<Question*>(data);
  g_autoptr(GError) error = nullptr;
  question->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  question->cutOff = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
  question->answered = true;
}

// Both questions of one name, asked at once so that the check costs one round trip.
struct Check {
  Question owner;
  Question activatable;

  bool answered() const { return owner.answered && activatable.answered; }
};

// Main thread; never destroyed, as GDBus may hold a question still under way at exit.
struct Checks {
  std::map<std::string, bool> answers;  // for the run
  std::map<std::string, std::unique_ptr<Check>> underWay;
  // Where the replies are dispatched: only a wait for one iterates it, so a reply that
  // came in meanwhile costs that wait nothing.
  GMainContext* context = g_main_context_new();
};

Checks& checks() {
  static auto* all = new Checks();
  return *all;
}

void ask(GDBusConnection* bus, const char* method, GVariant* arguments, const char* reply,
         Question* question) {
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", method, arguments, G_VARIANT_TYPE(reply),
                         G_DBUS_CALL_FLAGS_NONE, static_cast<int>(kCheckTimeout.count()), nullptr,
                         onAnswer, question);
}

// Takes the check's replies.
bool verdict(const std::string& name, Check& check) {
  g_autoptr(GVariant) owned = std::exchange(check.owner.reply, nullptr);
  g_autoptr(GVariant) names = std::exchange(check.activatable.reply, nullptr);
  gboolean hasOwner = FALSE;
  if (owned != nullptr) g_variant_get(owned, "(b)", &hasOwner);
  if (hasOwner) return true;
  if (check.owner.cutOff || check.activatable.cutOff) {
    unusable = true;
    return false;
  }
  if (names == nullptr) return false;
  g_autoptr(GVariantIter) iter = nullptr;
  g_variant_get(names, "(as)", &iter);
  const char* listed = nullptr;
  while (g_variant_iter_next(iter, "&s", &listed)) {
    if (name == listed) return true;
  }
  return false;
}

}  // namespace

void askAhead(const char* name) {
  Checks& all = checks();
  if (all.answers.count(name) != 0 || all.underWay.count(name) != 0) return;
  g_autoptr(GDBusConnection) bus = connect(nullptr);
  if (bus == nullptr) {
    all.answers.emplace(name, false);
    return;
  }
  auto check = std::make_unique<Check>();
  g_main_context_push_thread_default(all.context);
  ask(bus, "NameHasOwner", g_variant_new("(s)", name), "(b)", &check->owner);
  ask(bus, "ListActivatableNames", nullptr, "(as)", &check->activatable);
  g_main_context_pop_thread_default(all.context);
  all.underWay.emplace(name, std::move(check));
}

bool hasOrCanStart(const char* name) {
  askAhead(name);
  Checks& all = checks();
  auto known = all.answers.find(name);
  if (known != all.answers.end()) return known->second;
  auto asked = all.underWay.find(name);
  // Bounded by the questions' own time-out.
  while (!asked->second->answered()) g_main_context_iteration(all.context, TRUE);
  const bool found = verdict(name, *asked->second);
  all.underWay.erase(asked);
  all.answers.emplace(name, found);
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
