// The measurements each child process takes: the plug-in driven as a game host drives
// it, and the bare web view beside it. The game's frames are 60 Hz where the figure is
// about frames; the outcome is awaited in a tight loop where it is about the time to it.
#include "webkit_samples.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bare_web_view.h"
#include "platform/share_services.h"
#include "plugin_host_harness.h"
#include "process_memory.h"
#include "x11_client.h"

namespace parlevo::bench {

namespace {

using Clock = std::chrono::steady_clock;
using testing::PluginHost;
using namespace std::chrono_literals;

constexpr const char* kPermissions = "email";
constexpr const char* kOtherPermissions = "email,user_friends";
constexpr const char* kTokenPage = "/connect/login_success.html#access_token=";
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr auto kLimit = 20s;
constexpr int kLaterInits = 50;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mebibytes(uint64_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

std::string host() {
  return std::getenv("PARLEVO_GRAPH_HOST");
}

// The address the plug-in loads for these permissions and application id 4242.
std::string authorizeAddress(const std::string& permissions) {
  return "https://" + host() + "/oauth/authorize?client_id=4242&redirect_uri=http://" + host() +
         "/connect/login_success.html&scope=" + permissions + "&type=user_agent&display=popup";
}

// The plug-in under an application name of this process's own, so nothing from an
// earlier run (token, cookies, web data) is found; GTK started first when the host is
// to run it.
std::unique_ptr<PluginHost> freshPlugin() {
  setenv("PARLEVO_APP_NAME", ("webkit-bench-" + std::to_string(getpid())).c_str(), 1);
  if (std::getenv(kHostRunsGtk) != nullptr) {
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("no display");
  }
  return std::make_unique<PluginHost>(PARLEVO_PLUGIN);
}

// Times one call, in milliseconds.
template <class F>
double timed(F&& call) {
  auto start = Clock::now();
  call();
  return millisecondsSince(start);
}

// The first message delivered, taken out of the record; empty when none yet.
std::string takeMethod(PluginHost& plugin) {
  if (plugin.delivered().empty()) return {};
  std::string method = plugin.delivered().front().method;
  plugin.delivered().erase(plugin.delivered().begin());
  return method;
}

// Whether the message that arrived is the one awaited; says on standard error when not.
bool expected(const std::string& got, const std::string& method) {
  if (got != method) {
    std::fprintf(stderr, "awaited %s, got %s\n", method.c_str(),
                 got.empty() ? "nothing" : got.c_str());
  }
  return got == method;
}

// Pumps in a tight loop until a message arrives; whether it is `method`.
bool arrives(PluginHost& plugin, const std::string& method) {
  for (auto deadline = Clock::now() + kLimit; Clock::now() < deadline;) {
    plugin.pump();
    std::string got = takeMethod(plugin);
    if (!got.empty()) return expected(got, method);
  }
  return expected("", method);
}

// Pumps once a frame until a message arrives, keeping the longest pump. Whether it is
// `method`.
bool arrivesAtFrames(PluginHost& plugin, const std::string& method, double& longestPump) {
  for (auto frame = Clock::now(), deadline = frame + kLimit; frame < deadline; frame += kFrame) {
    std::this_thread::sleep_until(frame);
    longestPump = std::max(longestPump, timed([&] { plugin.pump(); }));
    std::string got = takeMethod(plugin);
    if (!got.empty()) return expected(got, method);
  }
  return expected("", method);
}

void framesFor(PluginHost& plugin, std::chrono::milliseconds span) {
  for (auto frame = Clock::now(), end = frame + span; frame < end; frame += kFrame) {
    std::this_thread::sleep_until(frame);
    plugin.pump();
  }
}

// The three kinds of window, each opened by one call and ended by the emulator's
// self-submitting pages.
struct Window {
  const char* name;
  std::function<void(PluginHost&)> open;
  const char* outcome;
};

const std::vector<Window>& windows() {
  static const std::vector<Window> all = {
      {"_facebookLogin", [](PluginHost& p) { p.facebookLogin(kPermissions, 0); },
       "didReceiveAccessToken"},
      {"_facebookShowDialog",
       [](PluginHost& p) {
         std::string redirect = "https://" + host() + "/dialog/return";
         p.facebookShowDialog("feed", redirect.c_str(), R"({"access_token":"BENCH"})");
       },
       "dialogFinishedWithUrl"},
      {"_twitterLogin", [](PluginHost& p) { p.twitterLogin("REQ1"); }, "loginFinished"},
  };
  return all;
}

// Every exported call of a fresh process, timed: _facebookInit, the window of kind
// `first` at once (the first window of the process, while prewarm may be under way),
// the other two windows after it, each after the one before has ended, then every other
// export once, then _facebookInit again and again. The longest pump is the longest from
// _facebookInit until the first window's outcome, pumping at 60 Hz.
Figures freshCalls(size_t first) {
  auto plugin = freshPlugin();
  PluginHost& p = *plugin;
  Figures figures;
  figures["_facebookInit"] = timed([&] { p.facebookInit("4242"); });
  std::vector<size_t> order{first};
  for (size_t i = 0; i < windows().size(); ++i) {
    if (i != first) order.push_back(i);
  }
  double longestPump = 0;
  for (size_t i : order) {
    const Window& window = windows()[i];
    figures[window.name] = timed([&] { window.open(p); });
    double longest = 0;
    if (!arrivesAtFrames(p, window.outcome, longest)) return {};
    if (i == first) longestPump = longest;
  }
  figures["longest_pump"] = longestPump;
  figures["time"] = figures[windows()[first].name];

  std::string image = std::string(g_get_user_cache_dir()) + "/webkit-bench-image.png";
  g_file_set_contents(image.c_str(), "\x89PNG\r\n\x1a\n", 8, nullptr);
  const std::map<std::string, std::function<void()>> others = {
      {"_parlevoPump", [&] { p.pump(); }},
      {"UnitySendMessage", [&] { p.queueHostMessage("BenchObject", "benchMethod", "x"); }},
      {"_facebookGetAccessToken", [&] { (void)p.accessToken(); }},
      {"_sharingFetchAccountsWithAccountType",
       [&] { p.sharingFetchAccountsWithAccountType("google", nullptr); }},
      {"_sharingPerformRequestWithAccount",
       [&] {
         std::string url = "https://" + host() + "/api/echo";
         p.sharingPerformRequestWithAccount("google", "someone", url.c_str(), 0, nullptr);
       }},
      {"_sharingSharingArrayFromItems",
       [&] {
         delete reinterpret_cast<std::vector<ShareItem>*>(p.sharingSharingArrayFromItems(nullptr));
       }},
      {"_sharingCanShareItems", [&] { (void)p.sharingCanShareItems(R"(["hi"])", "email"); }},
      {"_sharingShareItems", [&] { p.sharingShareItems(R"(["hi"])", "email"); }},
      {"_twitterShowWebIntent", [&] { p.twitterShowWebIntent("hi", nullptr); }},
      {"_twitterPostImage",
       [&] { p.twitterPostImage("hi", image.c_str(), "OAuth oauth_token=\"BENCH\""); }},
  };
  for (const auto& [name, call] : others) {
    figures[name] = timed(call);
    framesFor(p, 50ms);
  }
  framesFor(p, 1s);

  std::vector<double> inits;
  for (int i = 0; i < kLaterInits; ++i) {
    inits.push_back(timed([&] { p.facebookInit("4242"); }));
    framesFor(p, 20ms);
  }
  std::nth_element(inits.begin(), inits.begin() + kLaterInits / 2, inits.end());
  figures["_facebookInit_later"] = inits[kLaterInits / 2];
  return figures;
}

Figures freshCallsLogin() {
  return freshCalls(0);
}
Figures freshCallsDialog() {
  return freshCalls(1);
}
Figures freshCallsTwitter() {
  return freshCalls(2);
}

bool loginWindowMapped(testing::X11Client& x) {
  for (unsigned long w : x.windowsTitled("Facebook")) {
    if (x.isMapped(w)) return true;
  }
  return false;
}

// A login window that needs the user, while the game does not pump for 4 s: when it
// was on screen (-1: not during the 4 s), then at which pump its outcome arrived and
// how long after the gap.
Figures loginWithoutPumps() {
  constexpr auto kGap = 4s;
  auto plugin = freshPlugin();
  testing::X11Client x;
  plugin->facebookInit("4242");
  auto start = Clock::now();
  plugin->facebookLogin(kPermissions, 0);
  Figures figures{{"shown_ms", -1}};
  for (auto end = start + kGap; Clock::now() < end; std::this_thread::sleep_for(5ms)) {
    if (figures["shown_ms"] < 0 && loginWindowMapped(x))
      figures["shown_ms"] = millisecondsSince(start);
  }
  auto resumed = Clock::now();
  int pumps = 0;
  for (auto frame = resumed, deadline = frame + kLimit; frame < deadline; frame += kFrame) {
    std::this_thread::sleep_until(frame);
    plugin->pump();
    ++pumps;
    std::string got = takeMethod(*plugin);
    if (got.empty()) continue;
    if (!expected(got, "didReceiveAccessToken")) return {};
    figures["outcome_pump"] = pumps;
    figures["time"] = millisecondsSince(resumed);
    return figures;
  }
  return {};
}

// The first login of a process, 2 s of frames after _facebookInit: from the call to the
// delivered token.
Figures pluginFirst() {
  auto plugin = freshPlugin();
  plugin->facebookInit("4242");
  framesFor(*plugin, 2s);
  auto start = Clock::now();
  plugin->facebookLogin(kPermissions, 0);
  if (!arrives(*plugin, "didReceiveAccessToken")) return {};
  return {{"time", millisecondsSince(start)}};
}

// The second login of a process, for permissions the first did not ask for.
Figures pluginSecond() {
  auto plugin = freshPlugin();
  plugin->facebookInit("4242");
  plugin->facebookLogin(kPermissions, 0);
  if (!arrives(*plugin, "didReceiveAccessToken")) return {};
  auto start = Clock::now();
  plugin->facebookLogin(kOtherPermissions, 0);
  if (!arrives(*plugin, "didReceiveAccessToken")) return {};
  return {{"time", millisecondsSince(start)}};
}

// What prewarm leaves running once it is done: the PSS of the processes below the host
// (the web and the network process), and the host's own rise over its PSS before
// _facebookInit.
Figures prewarmMemory() {
  auto plugin = freshPlugin();
  uint64_t before = proportionalSetSize(getpid());
  plugin->facebookInit("4242");
  auto deadline = Clock::now() + kLimit;
  while (webProcessCount(processTree(getpid())) == 0) {
    if (Clock::now() > deadline) return {};
    framesFor(*plugin, 100ms);
  }
  framesFor(*plugin, 2s);
  Figures figures{{"web_MiB", 0}, {"network_MiB", 0}, {"other_MiB", 0}};
  for (pid_t pid : processTree(getpid())) {
    if (pid == getpid()) continue;
    std::string name = processName(pid);
    // The kernel keeps 15 bytes of the names.
    const char* kind = name.starts_with("WebKitWebProces")   ? "web_MiB"
                       : name.starts_with("WebKitNetworkPr") ? "network_MiB"
                                                             : "other_MiB";
    figures[kind] += mebibytes(proportionalSetSize(pid));
  }
  figures["host_rise_MiB"] = mebibytes(proportionalSetSize(getpid()) - before);
  figures["time"] = figures["web_MiB"] + figures["network_MiB"];
  return figures;
}

BareWebView bareWebView() {
  return BareWebView(std::getenv("PARLEVO_EXTRA_CA_FILE"), "127.0.0.1");
}

Figures bareFirst() {
  auto start = Clock::now();
  BareWebView view = bareWebView();
  view.load(authorizeAddress(kPermissions));
  if (!view.pumpUntilFinished(kTokenPage, kLimit)) return {};
  return {{"time", millisecondsSince(start)}};
}

Figures bareSecond() {
  BareWebView view = bareWebView();
  view.load(authorizeAddress(kPermissions));
  if (!view.pumpUntilFinished(kTokenPage, kLimit)) return {};
  auto start = Clock::now();
  view.load(authorizeAddress(kOtherPermissions));
  if (!view.pumpUntilFinished(kTokenPage, kLimit)) return {};
  return {{"time", millisecondsSince(start)}};
}

}  // namespace

Sample findSample(const std::string& name) {
  static const std::map<std::string, Sample> samples = {
      {"first_login/parlevo", pluginFirst},
      {"first_login/webkit", bareFirst},
      {"second_login/parlevo", pluginSecond},
      {"second_login/webkit", bareSecond},
      {"fresh_calls/login_first", freshCallsLogin},
      {"fresh_calls/dialog_first", freshCallsDialog},
      {"fresh_calls/twitter_first", freshCallsTwitter},
      {"no_pumps_4s/parlevo", loginWithoutPumps},
      {"prewarm_memory/parlevo", prewarmMemory},
  };
  auto found = samples.find(name);
  return found == samples.end() ? nullptr : found->second;
}

}  // namespace parlevo::bench
