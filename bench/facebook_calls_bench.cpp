// The time of _facebookInit with a persisted token and of a cached _facebookLogin,
// through the built plug-in as a host loads it, keyring included: the first call of
// fresh processes (bus connection included) and many calls in one process. Runs in a
// private session with an unlocked keyring (bench/run uses tests/desktop/session.sh).
// Every service address is 127.0.0.1:9, where nothing listens: no call may need one.
#include <dlfcn.h>
#include <libsecret/secret.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "facebook/persisted_token_keys.h"
#include "parlevo/parlevo.h"
#include "platform/linux/secret_credential_schema.h"

// Passed to posix_spawn, so the child runs see the settings that main made with setenv.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAppName = "ParlevoBench";
constexpr const char* kAppId = "1234567890";
constexpr const char* kToken = "BENCHTOKEN0123456789";
constexpr const char* kPermissions = "email,public_profile";
// Receiver and method joined by a dot, the form in which the bridge keys its counts.
constexpr const char* kReceived = "FacebookMac.didReceiveAccessToken";
constexpr int kProcesses = 10;
constexpr int kCalls = 500;
constexpr double kMedianTargetMs = 2;
constexpr double kFirstCallTargetMs = 50;

// Runs in every mode before the plug-in is loaded, and overwrites values already in the
// environment. The seeding run and the measuring runs thereby agree on the application name under
// which the token is kept.
void setHostSettings() {
  for (const char* name :
       {"PARLEVO_GRAPH_HOST", "PARLEVO_FACEBOOK_WEB_HOST", "PARLEVO_FACEBOOK_COOKIE_DOMAIN",
        "PARLEVO_TWITTER_API_HOST", "PARLEVO_TWITTER_WEB_HOST"}) {
    setenv(name, "127.0.0.1:9", 1);
  }
  setenv("PARLEVO_APP_NAME", kAppName, 1);
}

// The token as the plug-in keeps it: the secret in the default keyring collection, its
// permissions and expiry in the defaults file.
void seedToken() {
  GError* error = nullptr;
  // The attribute pairs after the error argument are what a lookup matches on, so application and
  // name must be the ones the plug-in searches for. The last nullptr ends the list.
  if (!secret_password_store_sync(parlevo::credentialSchema(), SECRET_COLLECTION_DEFAULT,
                                  "benchmark token", kToken, nullptr, &error, "application",
                                  kAppName, "name", parlevo::persisted_token_keys::kToken,
                                  nullptr)) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("cannot store the token in the keyring: " + message);
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config == nullptr) throw std::runtime_error("XDG_CONFIG_HOME is not set");
  std::filesystem::path folder = std::filesystem::path(config) / kAppName;
  std::filesystem::create_directories(folder);
  chmod(folder.c_str(), 0700);
  // Thirty days ahead, so the token cannot expire while the benchmark runs. It is written as a
  // count of nanoseconds since the system clock's epoch.
  auto expiry = std::chrono::system_clock::now() + std::chrono::hours(24 * 30);
  nlohmann::json defaults = {
      {parlevo::persisted_token_keys::kPermissions, {{"type", "string"}, {"value", kPermissions}}},
      {parlevo::persisted_token_keys::kExpiry,
       {{"type", "date"},
        {"nanoseconds",
         std::chrono::duration_cast<std::chrono::nanoseconds>(expiry.time_since_epoch())
             .count()}}}};
  // The stream is a temporary, destroyed at the end of this statement, so the file is written and
  // closed before its mode is changed.
  std::ofstream(folder / "defaults.json") << defaults.dump();
  chmod((folder / "defaults.json").c_str(), 0600);
}

// The plug-in's C interface, bound by name as a host binds it.
class Plugin {
 public:
  // RTLD_NOW resolves the plug-in's symbols while it loads, which keeps that work out of the first
  // timed call. RTLD_LOCAL keeps them out of the global scope, so they are reached through dlsym.
  Plugin() : handle_(dlopen(PARLEVO_PLUGIN, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
    bind(init, "_facebookInit");
    bind(login, "_facebookLogin");
    bind(token, "_facebookGetAccessToken");
    bind(pump, "_parlevoPump");
    // Opening a file that is already loaded yields the same module, so the counts read here are
    // those of the bridge the plug-in calls if it opens this same file.
    void* bridge = dlopen(PARLEVO_BENCH_BRIDGE, RTLD_NOW);
    if (bridge == nullptr) throw std::runtime_error(dlerror());
    count = reinterpret_cast<int (*)(const char*)>(dlsym(bridge, "parlevoBenchMessageCount"));
  }

  // The login answered with the token, once, and with nothing else.
  void expectDelivered(int logins) {
    // Pumps first, so that messages still queued are counted. `logins` is the total since the
    // process started, because the bridge never resets its counts.
    pump();
    if (count(kReceived) != logins) throw std::runtime_error("a cached login did not answer");
    if (count("FacebookMac.didFailWithError") != 0) throw std::runtime_error("a login failed");
  }

  void expectToken() {
    char* text = token();
    bool same = text != nullptr && std::string(text) == kToken;
    // The caller owns the returned string; it is released before the throw so that both outcomes
    // free it.
    free(text);
    if (!same) throw std::runtime_error("the persisted token was not revived");
  }

  // decltype takes just the type from the header and never evaluates the name, so these pointers
  // need no link against the plug-in; bind() fills them in.
  decltype(&_facebookInit) init = nullptr;
  decltype(&_facebookLogin) login = nullptr;
  decltype(&_facebookGetAccessToken) token = nullptr;
  decltype(&_parlevoPump) pump = nullptr;
  int (*count)(const char*) = nullptr;

 private:
  // F is deduced from the member, so the cast follows the declared signature and cannot be checked
  // against the real one.
  template <class F>
  void bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle_, name));
    if (f == nullptr) throw std::runtime_error(std::string("missing ") + name);
  }

  void* handle_;
};

template <class F>
double millisecondsOf(F call) {
  auto start = Clock::now();
  call();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Times {
  std::vector<double> init;
  std::vector<double> login;
};

// The first init and login of this process; printed for the parent.
Times firstCalls(Plugin& plugin) {
  // The pump and the checks stay outside the timed spans, so a figure covers the call alone and
  // not the delivery of its message. The login must come after init, which revives the token it
  // answers with.
  Times times;
  times.init.push_back(millisecondsOf([&] { plugin.init(kAppId); }));
  plugin.pump();
  plugin.expectToken();
  times.login.push_back(millisecondsOf([&] { plugin.login(kPermissions, 0); }));
  plugin.expectDelivered(1);
  return times;
}

// Runs this program again with one argument and reads what it prints.
std::string runSelf(const char* mode) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), const_cast<char*>(mode), nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or the loop below would wait for more output after the child
  // has exited.
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  // Reads to the end before waiting, so a child that fills the pipe cannot block forever.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  // The order of the tests matters: `pid` is set only when the spawn succeeded, and `status` only
  // when waitpid returned.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error(std::string("the ") + mode + " run failed");
  }
  return out;
}

// Takes a copy, so sorting leaves the caller's order alone. Ten values give mid = 5 and the mean
// of the fifth and sixth smallest. The list must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Needs at least one value, since max_element of an empty list has nothing to point at.
double worst(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

void report(const char* call, const std::vector<double>& first, const std::vector<double>& steady) {
  std::printf("%-32s first call: median %7.3f ms, worst %7.3f ms (%zu processes)\n", call,
              median(first), worst(first), first.size());
  std::printf("%-32s later calls: median %7.3f ms, worst %7.3f ms (%zu calls)\n", "",
              median(steady), worst(steady), steady.size());
  // The two targets read different figures: the median of the later calls, and the worst of the
  // first calls, so a single slow process is enough to miss the second. A miss is printed and does
  // not change the exit status.
  std::printf("%-32s target: median < %.0f ms %s, first call < %.0f ms %s\n", "", kMedianTargetMs,
              median(steady) < kMedianTargetMs ? "met" : "MISSED", kFirstCallTargetMs,
              worst(first) < kFirstCallTargetMs ? "met" : "MISSED");
}

int measure() {
  // Must come first, as the runs below expect to find the token stored.
  runSelf("--seed");
  Times first;
  for (int i = 0; i < kProcesses; ++i) {
    double init = 0, login = 0;
    // The child prints init and login on one line, such as "12.500000 3.250000", in milliseconds.
    // Two numbers must be read, or the run counts as failed.
    if (std::sscanf(runSelf("--first").c_str(), "%lf %lf", &init, &login) != 2) {
      throw std::runtime_error("the first-call run printed nothing");
    }
    first.init.push_back(init);
    first.login.push_back(login);
  }
  Plugin plugin;
  // Takes the costs of the first calls out of the steady figures; its times are dropped, but its
  // login still counts as delivered.
  firstCalls(plugin);
  Times steady;
  for (int i = 0; i < kCalls; ++i) {
    steady.init.push_back(millisecondsOf([&] { plugin.init(kAppId); }));
    plugin.pump();
    steady.login.push_back(millisecondsOf([&] { plugin.login(kPermissions, 0); }));
    // One login came from firstCalls and i + 1 from this loop, so the total is 2 when i is 0 and
    // 501 when i is 499. A missing or doubled answer stops the run at the iteration where it
    // happens.
    plugin.expectDelivered(i + 2);
  }
  plugin.expectToken();
  report("_facebookInit (persisted token)", first.init, steady.init);
  report("_facebookLogin (cached)", first.login, steady.login);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setHostSettings();
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "--seed") {
      seedToken();
    } else if (mode == "--first") {
      Plugin plugin;
      Times times = firstCalls(plugin);
      // Standard output carries the figures alone; errors go to standard error, so they cannot be
      // mistaken for a time.
      std::printf("%.6f %.6f\n", times.init[0], times.login[0]);
    } else {
      return measure();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "facebook_calls_bench%s%s: %s\n", mode.empty() ? "" : " ", mode.c_str(),
                 error.what());
    return 1;
  }
  return 0;
}
