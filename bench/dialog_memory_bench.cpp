// Memory after dialogs that the user opens and closes one after another in one
// process: the host and its WebKit processes together (PSS summed, read after 2 s of
// pumping) after the first dialog and after the twentieth, and how many web processes
// there are then. Each dialog is closed as a window manager closes it, with
// WM_DELETE_WINDOW, once it is on screen. Runs in a private session against the
// emulator that bench/run-windows starts. With --host-runs-gtk the host starts GTK
// before it loads the plug-in: the plug-in's main-thread mode, without prewarm.
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench_emulator.h"
#include "plugin_host_harness.h"
#include "process_memory.h"
#include "x11_client.h"

namespace {

using namespace std::chrono_literals;
using parlevo::testing::PluginHost;

constexpr int kDialogs = 20;
constexpr double kTarget = 1.3;
// A host's frame.
constexpr auto kFrame = 16ms;

struct Reading {
  uint64_t pss = 0;
  uint64_t hostPss = 0;
  int webProcesses = 0;
  int processes = 0;
};

Reading read() {
  Reading reading;
  std::vector<pid_t> tree = parlevo::bench::processTree(getpid());
  for (pid_t pid : tree) reading.pss += parlevo::bench::proportionalSetSize(pid);
  reading.hostPss = parlevo::bench::proportionalSetSize(getpid());
  reading.webProcesses = parlevo::bench::webProcessCount(tree);
  reading.processes = static_cast<int>(tree.size());
  return reading;
}

// Opens one dialog, closes it once it is shown, and waits for its "dialogFailed".
// Returns how many web processes there were while it was on screen.
int openAndClose(PluginHost& host, parlevo::testing::X11Client& x, const std::string& redirect) {
  host.facebookShowDialog("feed", redirect.c_str(), R"({"access_token":"BENCH"})");
  bool closed = false;
  int webProcesses = 0;
  host.pumpUntil(
      1, 20s,
      [&] {
        if (closed) return;
        for (unsigned long w : x.windowsTitled("Facebook")) {
          if (x.isMapped(w)) {
            webProcesses = read().webProcesses;
            x.sendDeleteWindow(w);
            closed = true;
          }
        }
      },
      kFrame);
  auto messages = std::exchange(host.delivered(), {});
  if (messages.size() != 1 || messages[0].method != "dialogFailed" ||
      messages[0].param != "canceled") {
    throw std::runtime_error("a dialog closed by the user did not report dialogFailed");
  }
  return webProcesses;
}

double mebibytes(uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void print(const char* label, const Reading& r) {
  std::printf("  %-18s %9.1f MiB %9.1f MiB %14d %10d\n", label, mebibytes(r.pss),
              mebibytes(r.hostPss), r.webProcesses, r.processes);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bool hostRunsGtk = argc == 2 && std::string(argv[1]) == "--host-runs-gtk";
    if (hostRunsGtk && !gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display");
    PluginHost host{PARLEVO_PLUGIN};
    parlevo::testing::X11Client x;
    host.facebookInit("4242");
    std::string redirect = "https://" + parlevo::bench::emulatorHost() + "/dialog/return";

    int mostWhileOpen = openAndClose(host, x, redirect);
    host.pumpFor(2s, kFrame);
    Reading first = read();
    for (int i = 1; i < kDialogs; ++i) {
      mostWhileOpen = std::max(mostWhileOpen, openAndClose(host, x, redirect));
    }
    host.pumpFor(2s, kFrame);
    Reading last = read();

    double ratio = static_cast<double>(last.pss) / static_cast<double>(first.pss);
    bool processesFlat = last.webProcesses <= first.webProcesses;
    std::printf("dialogs opened and closed by the user, PSS after 2 s of pumping, %s mode\n",
                hostRunsGtk ? "main-thread (the host started GTK)" : "UI-thread");
    std::printf("  %-18s %13s %13s %14s %10s\n", "", "PSS, all", "of it host", "web processes",
                "processes");
    print("after 1 dialog", first);
    print("after 20 dialogs", last);
    std::printf("  PSS after 20 / after 1: %.3fx  target <= %.2fx: %s\n", ratio, kTarget,
                ratio <= kTarget ? "met" : "MISSED");
    std::printf("  most web processes while a dialog was open: %d\n", mostWhileOpen);
    std::printf("  web processes do not grow with the dialogs: %s\n",
                processesFlat && mostWhileOpen <= 1 ? "met" : "MISSED");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dialog memory bench: %s\n", e.what());
    return 1;
  }
}
