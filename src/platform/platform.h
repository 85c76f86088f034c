#pragma once

namespace parlevo {

class AccountStore;
class BackgroundQueue;
class BrowserWindows;
class Clock;
class CookieStore;
class CredentialStore;
class DefaultsStore;
class Environment;
class Files;
class HttpClient;
class Log;
class LoopbackListener;
class MainQueue;
class ModuleLoader;
class ShareServices;
class SystemBrowser;

// Everything the core needs from the operating system. The back end installs one at
// load time; a test installs its own in its fixture. Not owned here.
struct Platform {
  MainQueue* mainQueue = nullptr;
  BackgroundQueue* backgroundQueue = nullptr;
  BackgroundQueue* storeQueue = nullptr;  // serial: the keyring and defaults writes
  Log* log = nullptr;
  ModuleLoader* modules = nullptr;
  Environment* environment = nullptr;
  Clock* clock = nullptr;
  Files* files = nullptr;
  DefaultsStore* defaults = nullptr;
  CredentialStore* credentials = nullptr;
  CookieStore* cookies = nullptr;
  HttpClient* http = nullptr;
  BrowserWindows* windows = nullptr;
  AccountStore* accounts = nullptr;  // null where the system has no account store
  ShareServices* shares = nullptr;   // null where the system has no share services
  LoopbackListener* loopback = nullptr;
  SystemBrowser* browser = nullptr;
};

// A Platform that points at the services of `services`, a back end's struct with one
// member per service under the names above.
template <typename Services>
Platform platformOf(Services& services) {
  return {&services.mainQueue, &services.backgroundQueue, &services.storeQueue, &services.log,
          &services.modules,   &services.environment,     &services.clock,      &services.files,
          &services.defaults,  &services.credentials,     &services.cookies,    &services.http,
          &services.windows,   &services.accounts,        &services.shares,     &services.loopback,
          &services.browser};
}

Platform& platform();
// Main thread, before any other call into the core.
void installPlatform(Platform* platform);
// Changes with every installation, so that state read from one platform is not used
// with the next.
unsigned platformGeneration();

}  // namespace parlevo
