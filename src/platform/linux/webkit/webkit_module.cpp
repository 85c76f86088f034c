// The entry point of libparlevo-webkit.so and its C function table: initialises GTK
// when the first window or cookie call needs it and keeps the one web session of the
// process. Each function catches whatever the C++ below throws, so that nothing of
// this module's C++ runtime reaches the plug-in. Does not decide where data lives or
// what is logged for a failure; the plug-in does.
#include <gtk/gtk.h>

#include <string>

#include "platform/linux/extra_trust.h"
#include "platform/linux/webkit/browser_resource.h"
#include "platform/linux/webkit/cookie_jar.h"
#include "platform/linux/webkit/gtk_browser_window.h"
#include "platform/linux/webkit/web_session.h"
#include "platform/linux/webkit/webkit_backend.h"

struct ParlevoWebKitWindow {
  parlevo::GtkBrowserWindow window;
};

namespace parlevo {

namespace {

struct Backend {
  explicit Backend(const ParlevoWebKitHost& host)
      : session(host.dataDirectory, host.cacheDirectory), trust(host.extraCaFile) {}

  WebSession session;
  ExtraTrust trust;
  CookieJar cookies{session};
};

// Never destroyed: windows and WebKit's own callbacks may outlive static teardown.
Backend* gBackend = nullptr;
void (*gLog)(const char* line) = nullptr;

// Runs `call`, answering `failed` when it throws.
template <typename Result, typename Call>
Result guarded(Result failed, Call call) noexcept {
  try {
    return call();
  } catch (...) {
    if (gLog != nullptr) gLog("web window module call failed");
    return failed;
  }
}

template <typename Call>
void guarded(Call call) noexcept {
  guarded(0, [&] {
    call();
    return 0;
  });
}

ShowAddresses showAddresses(const ParlevoWebKitShowAddresses& addresses) {
  const std::string target = addresses.target != nullptr ? addresses.target : "";
  switch (addresses.kind) {
    case PARLEVO_WEBKIT_SHOW_ALL:
      return ShowAddresses::all();
    case PARLEVO_WEBKIT_SHOW_AT:
      return ShowAddresses::at(target);
    case PARLEVO_WEBKIT_SHOW_ALL_BUT:
      return ShowAddresses::allBut(target);
    default:
      return {};
  }
}

const char* start(const ParlevoWebKitHost* host) noexcept {
  gLog = host->log;
  return guarded<const char*>("the window module could not start", [host]() -> const char* {
    if (gBackend != nullptr) return nullptr;
    // A host that runs GTK itself (the Unity editor) has initialised it already.
    if (gdk_display_get_default() == nullptr) {
      // The host's locale is its own: number parsing must not change under it.
      gtk_disable_setlocale();
      // gtk_init would exit the process without a display.
      if (!gtk_init_check(nullptr, nullptr)) return "no display";
    }
    gBackend = new Backend(*host);
    return nullptr;
  });
}

void prewarm() noexcept {
  guarded([] { gBackend->session.prewarm(); });
}

ParlevoWebKitCookieCall* deleteCookies(const char* url, void (*done)(void*), void* user) noexcept {
  return guarded<ParlevoWebKitCookieCall*>(nullptr, [&] {
    return url == nullptr ? gBackend->cookies.deleteAll(done, user)
                          : gBackend->cookies.deleteForURL(url, done, user);
  });
}

void endCookieCall(ParlevoWebKitCookieCall* call) noexcept {
  guarded([call] { CookieJar::end(call); });
}

ParlevoWebKitWindow* openWindow(const char* name, const ParlevoWebKitWindowEvents* events,
                                void* user, const char** error) noexcept {
  *error = "the window could not be made";
  return guarded<ParlevoWebKitWindow*>(nullptr, [&]() -> ParlevoWebKitWindow* {
    LoadedResource resource = loadBrowserResource(name, gBackend->session);
    if (resource.window == nullptr) {
      *error = "the window resource is missing";
      return nullptr;
    }
    return new ParlevoWebKitWindow{
        {resource, *events, user, gBackend->trust, gBackend->session.loads(), gLog}};
  });
}

void destroyWindow(ParlevoWebKitWindow* window) noexcept {
  guarded([window] { delete window; });
}

void setTitle(ParlevoWebKitWindow* window, const char* title) noexcept {
  guarded([&] { window->window.setTitle(title); });
}

void setFloating(ParlevoWebKitWindow* window) noexcept {
  guarded([&] { window->window.setFloating(); });
}

void setSize(ParlevoWebKitWindow* window, double width, double height) noexcept {
  guarded([&] { window->window.setSize(width, height); });
}

void show(ParlevoWebKitWindow* window) noexcept {
  guarded([&] { window->window.show(); });
}

void hide(ParlevoWebKitWindow* window) noexcept {
  guarded([&] { window->window.hide(); });
}

int isVisible(ParlevoWebKitWindow* window) noexcept {
  return guarded(0, [&] { return window->window.isVisible() ? 1 : 0; });
}

void setShowRule(ParlevoWebKitWindow* window, const ParlevoWebKitShowRule* rule) noexcept {
  guarded([&] {
    window->window.setShowRule({showAddresses(rule->commits), showAddresses(rule->finishes)});
  });
}

const char* url(ParlevoWebKitWindow* window) noexcept {
  return guarded<const char*>(nullptr, [&] { return window->window.url(); });
}

void load(ParlevoWebKitWindow* window, const char* url) noexcept {
  guarded([&] { window->window.load(url); });
}

constexpr ParlevoWebKitModule kModule = {
    .version = PARLEVO_WEBKIT_VERSION,
    .size = sizeof(ParlevoWebKitModule),
    .start = start,
    .prewarm = prewarm,
    .deleteCookies = deleteCookies,
    .endCookieCall = endCookieCall,
    .openWindow = openWindow,
    .destroyWindow = destroyWindow,
    .setTitle = setTitle,
    .setFloating = setFloating,
    .setSize = setSize,
    .show = show,
    .hide = hide,
    .isVisible = isVisible,
    .setShowRule = setShowRule,
    .url = url,
    .load = load,
};

}  // namespace

}  // namespace parlevo

// The only symbol the module exports (webkit_module.map).
extern "C" __attribute__((visibility("default"))) const ParlevoWebKitModule*
parlevoWebKitModule() noexcept {
  return &parlevo::kModule;
}
