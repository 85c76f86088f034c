#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin_host_harness.h"

namespace parlevo::testing {

// The lines the plug-in logs when the accounts or the share features are off.
inline const std::string kAccountsDisabledLine =
    "not on OS X version 10.8.2 or greater with a 64bit binary. Accounts features disabled";
inline const std::string kSharesDisabledLine =
    "Not running on OS X 10.8 or later os sharing disabled";

// The built plug-in with every service address on loopback, unless an emulator set
// them first: nothing of it may reach a real service.
class SharingPlugin : public PluginHost {
 public:
  SharingPlugin();
};

// A service process on the session bus, stopped when this goes.
class BusService {
 public:
  BusService(std::vector<std::string> argv, const std::string& busName,
             const std::map<std::string, std::string>& environment = {});
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;
  void stop();

 private:
  pid_t pid_ = -1;
  std::string busName_;
};

// The test's own bus connection, apart from the plug-in's.
GDBusConnection* testBus();
bool nameHasOwner(const std::string& name);
// A synchronous call; throws with the error's text when it fails.
GVariant* callService(const std::string& name, const std::string& path,
                      const std::string& interface, const std::string& method, GVariant* arguments);

// dbusmock, run with the system's Python.
std::vector<std::string> dbusmock(std::vector<std::string> arguments);

// The online accounts service with an object manager and no account, owning its name.
std::unique_ptr<BusService> accountsServiceWithoutAccounts();

}  // namespace parlevo::testing
