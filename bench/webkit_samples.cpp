// The measurements each child process takes: the plug-in driven as a host drives it,
// and the bare web view beside it, both pumping in a tight loop unless a frame rate is
// the point.
#include "webkit_samples.h"

#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "bare_web_view.h"
#include "login_host.h"

namespace parlevo::bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kPermissions = "email";
constexpr const char* kTokenPage = "/connect/login_success.html#access_token=";

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string host() {
  return std::getenv("PARLEVO_GRAPH_HOST");
}

// The address the plug-in loads for kPermissions and application id 4242.
std::string authorizeAddress() {
  return "https://" + host() + "/oauth/authorize?client_id=4242&redirect_uri=http://" + host() +
         "/connect/login_success.html&scope=" + kPermissions + "&type=user_agent&display=popup";
}

BareWebView bareWebView() {
  return BareWebView(std::getenv("PARLEVO_EXTRA_CA_FILE"), "127.0.0.1");
}

// A shader cache of this process's own, under the session's cache folder, which goes
// with the session: every sample starts as cold as a first run.
void coldShaderCache() {
  std::string folder =
      std::string(g_get_user_cache_dir()) + "/webkit-bench-shaders." + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
}

constexpr auto kLimit = 20s;

bool tokenArrives(LoginHost& plugin) {
  for (auto deadline = Clock::now() + kLimit; Clock::now() < deadline;) {
    plugin.pump();
    if (auto message = plugin.takeMessage()) return message->method == "didReceiveAccessToken";
  }
  return false;
}

double pluginLogin(bool reuseWindow) {
  LoginHost plugin;
  plugin.init("4242");
  if (reuseWindow) {
    plugin.login(kPermissions, false);
    if (!tokenArrives(plugin)) return -1;
  }
  auto start = Clock::now();
  plugin.login(kPermissions, reuseWindow);  // forced: the cached token would answer
  return tokenArrives(plugin) ? millisecondsSince(start) : -1;
}

double pluginFirst() {
  return pluginLogin(false);
}
double pluginSecond() {
  return pluginLogin(true);
}

double pluginShownPage() {
  coldShaderCache();
  return pluginLogin(false);
}

// The _facebookLogin call itself, which loads the window module and builds the window.
double pluginLoginCall() {
  LoginHost plugin;
  plugin.init("4242");
  auto start = Clock::now();
  plugin.login(kPermissions, false);
  double call = millisecondsSince(start);
  return tokenArrives(plugin) ? call : -1;
}

// The longest single pump while the first window loads, pumping once a frame at 60 Hz.
double pluginLongestPump() {
  constexpr auto kFrame = std::chrono::microseconds(16667);
  LoginHost plugin;
  plugin.init("4242");
  plugin.login(kPermissions, false);
  double longest = 0;
  for (auto frame = Clock::now(), deadline = frame + kLimit; frame < deadline; frame += kFrame) {
    std::this_thread::sleep_until(frame);
    auto start = Clock::now();
    plugin.pump();
    longest = std::max(longest, millisecondsSince(start));
    if (auto message = plugin.takeMessage()) {
      return message->method == "didReceiveAccessToken" ? longest : -1;
    }
  }
  return -1;
}

double bareFirst() {
  auto start = Clock::now();
  BareWebView view = bareWebView();
  view.load(authorizeAddress());
  return view.pumpUntilFinished(kTokenPage, kLimit) ? millisecondsSince(start) : -1;
}

double bareSecond() {
  BareWebView view = bareWebView();
  view.load(authorizeAddress());
  if (!view.pumpUntilFinished(kTokenPage, kLimit)) return -1;
  auto start = Clock::now();
  view.load(authorizeAddress());
  return view.pumpUntilFinished(kTokenPage, kLimit) ? millisecondsSince(start) : -1;
}

double bareShownPage() {
  coldShaderCache();
  auto start = Clock::now();
  BareWebView view = bareWebView();
  view.load(authorizeAddress(), true);
  return view.pumpUntilFinished(kTokenPage, kLimit) ? millisecondsSince(start) : -1;
}

}  // namespace

Sample findSample(const std::string& name) {
  static const std::map<std::string, Sample> samples = {
      {"first_window/parlevo", pluginFirst},   {"first_window/webkit", bareFirst},
      {"second_login/parlevo", pluginSecond},  {"second_login/webkit", bareSecond},
      {"shown_page/parlevo", pluginShownPage}, {"shown_page/webkit", bareShownPage},
      {"login_call/parlevo", pluginLoginCall}, {"longest_pump/parlevo", pluginLongestPump},
  };
  auto found = samples.find(name);
  return found == samples.end() ? nullptr : found->second;
}

}  // namespace parlevo::bench
