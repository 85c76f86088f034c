/*
 * Starts and stops the service processes that the sharing tests talk to, and makes synchronous
 * calls to them over one shared connection. Constructing a BusService spawns its command and
 * returns once the bus reports an owner for the name; stop() ends the process and waits a while
 * for the name to be free again. Both waits poll through nameHasOwner, which uses callService on
 * the connection that testBus opens.
 */
#include "sharing_desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace parlevo::testing {

namespace {

// Sets each host setting an emulator has not set; answers the plug-in to open.
const char* withLoopbackHostSettings() {
  for (const char* name : {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST",
                           "PARLEVO_TWITTER_API_HOST", "PARLEVO_TWITTER_WEB_HOST"}) {
    setenv(name, "127.0.0.1:9", 0);
  }
  setenv("PARLEVO_FACEBOOK_COOKIE_DOMAIN", "127.0.0.1", 0);
  return PARLEVO_PLUGIN;
}

}  // namespace

// The helper runs while the base's argument is evaluated, so the environment is in place before
// PluginHost receives the path.
SharingPlugin::SharingPlugin() : PluginHost(withLoopbackHostSettings()) {}

BusService::BusService(std::vector<std::string> argv, const std::string& busName,
                       const std::map<std::string, std::string>& environment)
    : busName_(busName) {
  std::vector<std::string> env;
  // An inherited entry that `environment` overrides is dropped, as a name listed twice would leave
  // it to the child which value it reads. With XDG_CURRENT_DESKTOP given, an inherited
  // "XDG_CURRENT_DESKTOP=x" is cut at its '=' and skipped.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (environment.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  // These pointers reach into `argv` and `env`, so neither may change before posix_spawn returns.
  // Both lists must end in a null pointer.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Its chatter and its call log (which shows what the test hands it) stay out of ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // There is no PATH search, so argv[0] has to be a path. The result is an error number, not -1
  // with errno.
  const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
  // At most 500 pauses of 10 ms, about five seconds besides the calls themselves.
  for (int i = 0; i < 500 && !nameHasOwner(busName_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!nameHasOwner(busName_)) throw std::runtime_error(busName_ + " did not come up");
}

BusService::~BusService() {
  stop();
}

void BusService::stop() {
  // Makes a second stop() harmless, such as the destructor's after an explicit one.
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // The process is gone, but the bus may still list the name for a moment; a later service or
  // check should not meet the old owner.
  for (int i = 0; i < 200 && nameHasOwner(busName_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

GDBusConnection* testBus() {
  // Opened on the first call and kept until the process ends. If opening throws, the static stays
  // unset and the next call tries again.
  static GDBusConnection* bus = [] {
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* address =
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) throw std::runtime_error(error->message);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) throw std::runtime_error(error->message);
    // Losing the bus then shows up as a failed call instead of ending the test process.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;
  }();
  return bus;
}

GVariant* callService(const std::string& name, const std::string& path,
                      const std::string& interface, const std::string& method,
                      GVariant* arguments) {
  g_autoptr(GError) error = nullptr;
  // A floating `arguments` is consumed by the call. The reply belongs to the caller, who must
  // unref it; waiting ends after 5000 ms.
  GVariant* reply = g_dbus_connection_call_sync(
      testBus(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) throw std::runtime_error(method + ": " + error->message);
  return reply;
}

bool nameHasOwner(const std::string& name) {
  g_autoptr(GVariant) reply =
      callService("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "NameHasOwner", g_variant_new("(s)", name.c_str()));
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  return owned;
}

std::vector<std::string> dbusmock(std::vector<std::string> arguments) {
  std::vector<std::string> argv = {"/usr/bin/python3", "-m", "dbusmock", "-l", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

std::unique_ptr<BusService> accountsServiceWithoutAccounts() {
  return std::make_unique<BusService>(
      dbusmock({"--session", "org.gnome.OnlineAccounts", "/org/gnome/OnlineAccounts",
                "org.freedesktop.DBus.ObjectManager"}),
      "org.gnome.OnlineAccounts");
}

}  // namespace parlevo::testing
