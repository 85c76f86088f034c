// Implements SystemBrowser with xdg-open, or GIO where there is none. Each hand-over
// runs on a thread of its own, since xdg-open may only return once the browser has
// taken the address (or, for some desktops, once the browser has ended) and the
// portal is a D-Bus round trip. The address goes to xdg-open as one argument, never
// through a shell. xdg-open is spawned and waited for by its process id alone: a child
// watch would install a SIGCHLD handler in the game's process, whose runtime has its
// own. Does not log: the address is the caller's to log or not.
#include "platform/linux/desktop_browser.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/main_queue.h"
#include "platform/platform.h"

namespace parlevo {

namespace {

std::string errorText(int error) {
  return std::generic_category().message(error);
}

// Blocks until xdg-open has ended. Its input is /dev/null; its output is the game's.
std::optional<std::string> runXdgOpen(std::string program, std::string url) {
  char* argv[] = {program.data(), url.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return "xdg-open could not be started: " + errorText(failed);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return "xdg-open could not be waited for: " + errorText(errno);
  }
  if (!WIFEXITED(status)) return std::string("xdg-open was killed");
  if (WEXITSTATUS(status) != 0) {
    return "xdg-open exited with status " + std::to_string(WEXITSTATUS(status));
  }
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
    mainQueue->postCallback([handedOver = std::move(handedOver), failure = std::move(failure)] {
      handedOver(failure);
    });
  }).detach();
}

}  // namespace parlevo
