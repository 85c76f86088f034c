// Implements SystemBrowser with xdg-open, or GIO where there is none. Each hand-over
// runs on a thread of its own, since xdg-open may only return once the browser has
// taken the address (or, for some desktops, once the browser has ended) and the
// portal is a D-Bus round trip. The address goes to xdg-open as one argument, never
// through a shell. Does not log: the address is the caller's to log or not.
#include "platform/linux/desktop_browser.h"

#include <gio/gio.h>

#include <thread>
#include <utility>

#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

// Blocks until xdg-open has ended.
std::optional<std::string> runXdgOpen(const char* program, const std::string& url) {
  const char* argv[] = {program, url.c_str(), nullptr};
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) child = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_NONE, &error);
  if (child == nullptr) return std::string("xdg-open could not be started: ") + error->message;
  if (!g_subprocess_wait(child, nullptr, &error)) {
    return std::string("xdg-open could not be waited for: ") + error->message;
  }
  if (!g_subprocess_get_if_exited(child)) return std::string("xdg-open was killed");
  int status = g_subprocess_get_exit_status(child);
  if (status != 0) return "xdg-open exited with status " + std::to_string(status);
  return std::nullopt;
}

std::optional<std::string> launchDefault(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  return std::string("no browser could be opened: ") + error->message;
}

std::optional<std::string> handOver(const std::string& url) {
  g_autofree gchar* xdgOpen = g_find_program_in_path("xdg-open");
  return xdgOpen ? runXdgOpen(xdgOpen, url) : launchDefault(url);
}

}  // namespace

void DesktopBrowser::open(const std::string& url,
                          std::function<void(std::optional<std::string> failure)> handedOver) {
  MainQueue* mainQueue = platform().mainQueue;
  std::thread([mainQueue, url, handedOver = std::move(handedOver)]() mutable {
    std::optional<std::string> failure = handOver(url);
    mainQueue->post([handedOver = std::move(handedOver), failure = std::move(failure)] {
      handedOver(failure);
    });
  }).detach();
}

}  // namespace parlevo
