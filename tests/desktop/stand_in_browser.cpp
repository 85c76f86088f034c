// The desktop's browser in the desktop tests. Installed as xdg-open first on PATH, it
// hands back at once, as xdg-open does with a browser already running, and loads the
// address it was given in a WebKitGTK window of its own, so that the pages' scripts run
// for real. It trusts the emulator's certificate (PARLEVO_EXTRA_CA_FILE) for the
// loopback hosts only, keeps no data, and ends once a last page (the loopback pages'
// end or error, the tweet's completion) is shown, or after a minute. With
// PARLEVO_STAND_IN_RECORD set, it first appends to that file what any other process
// sees of its arguments (its /proc/PID/cmdline, NULs as spaces), one line per start.
#include <gtk/gtk.h>
#include <spawn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/linux/webkit/hardware_rendering.h"

namespace {

constexpr guint kLifetimeSeconds = 60;
constexpr guint kLingerMilliseconds = 200;

// At once, without tearing WebKit down: the browser keeps nothing.
gboolean quit(gpointer) {
  _exit(0);
}

void onTitle(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr) return;
  for (std::string_view last :
       {"Return to the game", "Not expected", "Login ended", "Tweet posted"}) {
    if (last == title) g_timeout_add(kLingerMilliseconds, quit, nullptr);
  }
}

void trustEmulator(WebKitWebContext* context) {
  const char* file = std::getenv("PARLEVO_EXTRA_CA_FILE");
  if (file == nullptr || *file == '\0') return;
  g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_file(file, nullptr);
  if (certificate == nullptr) return;
  for (const char* host : {"127.0.0.1", "127.0.0.2"}) {
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
  }
}

void recordArguments() {
  const char* record = std::getenv("PARLEVO_STAND_IN_RECORD");
  if (record == nullptr || *record == '\0') return;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line(std::istreambuf_iterator<char>(in), {});
  while (!line.empty() && line.back() == '\0') line.pop_back();
  for (char& c : line) c = c == '\0' ? ' ' : c;
  std::ofstream(record, std::ios::app) << line << '\n';
}

}  // namespace

// The browser itself runs in a process of its own, started afresh: a forked copy of
// this one could inherit a lock that a WebKit library's thread held at the fork.
int handBack(char* url) {
  char self[] = "/proc/self/exe";
  char browse[] = "--browse";
  char* argv[] = {self, browse, url, nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t browser = 0;
  int failed = posix_spawn(&browser, self, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc == 2) {
    recordArguments();
    return handBack(argv[1]);
  }
  if (argc != 3 || std::string_view(argv[1]) != "--browse") return 2;
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_ephemeral();
  trustEmulator(context);
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  if (!parlevo::hasHardwareRendering("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Stand-in browser");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "notify::title", G_CALLBACK(onTitle), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { quit(nullptr); }),
                   nullptr);
  g_timeout_add_seconds(kLifetimeSeconds, quit, nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, argv[2]);
  gtk_main();
}
